#pragma once

#include <QString>

class TestBackend;

// What a person needs to sign in to the demo shop.
struct DemoSignIn {
    int shopNumber = 0;
    QString email;
    QString password;
};

// Seeds a plausible small shop for the standalone run: one shop with a branch, an administrator who
// signs in with `password`, statuses, devices with prices, repair errors, customers and jobs.
DemoSignIn seedDemoData(TestBackend &backend, const QString &password);
