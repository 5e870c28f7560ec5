#pragma once

#include <string>

#include <QString>
#include <QStringList>

#include "support/test_backend.h"

// What a person needs to sign in to the demo shop.
struct DemoSignIn {
    int shopNumber = 0;
    QString email;
    QString password;
};

// A worker of branch 1 as the backend stores it, without a terminal PIN, permissions or contracts.
Json demoWorker(const std::string &email, const char *firstName, const char *lastName, bool admin);

// Seeds a plausible small shop for the standalone run: one shop with a branch, an administrator who
// signs in with `password`, statuses, devices with prices, repair errors, customers and jobs, then
// whatever each feature's demo seeder adds.
DemoSignIn seedDemoData(TestBackend &backend, const QString &password);

// Spreads the creation dates of the demo's customers and jobs over the current year and adds the year's
// statistics computed from them; seedDemoData calls it last.
void spreadDemoOverYear(TestBackend &backend);
// The demo's PINs (kiosk and signature station, stamping terminal, workers' stamping PINs), one line each.
QStringList demoPinLines(const TestBackend &backend, const DemoSignIn &signIn);

// A feature's demo records, seeded after the base shop above (in the order of their names), so that a
// feature adds its demo data in tests/support/demo/<feature>_demo.cpp without touching this file:
//
//     MORVANTIS_DEMO_SEEDER(invoices, [](TestBackend &backend, const DemoSignIn &signIn) {
//         backend.seed("invoices", {...});
//     })
using DemoSeeder = void (*)(TestBackend &, const DemoSignIn &);

struct DemoSeederRegistration {
    DemoSeederRegistration(const char *name, DemoSeeder seeder);
};

#define MORVANTIS_DEMO_SEEDER(name, ...)                                                                               \
    static const DemoSeederRegistration morvantisDemoSeeder_##name{#name, __VA_ARGS__};
