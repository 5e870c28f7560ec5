#pragma once

#include <functional>

#include <QString>

#include "support/test_backend.h"

// A shop at a busy real shop's size, on top of the demo shop: 10,000 customers of varied names and
// addresses, and 10,000 each of jobs, parts, invoices, purchased devices and loaners, each a copy of the
// demo's first fitting record with its own number (and, for jobs and invoices, one of the customers);
// 50 more workers (54 in all) with a shift on each working day of this week, and 300 appointments this
// week.
// The customers' surnames come from a list of common ones, so that a search for one ("Koch") finds a
// few hundred of them across many pages. Seeded by `morvantis_test_backend --large-shop` and by the
// tests and benchmarks that measure the program at that size.
void seedLargeShop(TestBackend &backend);

// `count` copies of the collection's first record that `fits`, numbered from `first` up under `idKey`;
// `vary` changes each copy further. False when the collection has no such record.
bool seedRecordCopies(TestBackend &backend, const QString &collection, const char *idKey, qint64 first, int count,
                      const std::function<bool(const Json &)> &fits = {},
                      const std::function<void(Json &, int)> &vary = {});

// How many records of each big list the large shop holds.
inline constexpr int largeShopRecordCount = 10000;

inline constexpr int largeShopExtraWorkers = 50;
inline constexpr int largeShopWeeklyAppointments = 300;

// The customer numbers of the large shop start here (the demo's own are below).
inline constexpr qint64 largeShopFirstCustomer = 500000;
