#pragma once

#include <QString>

// A tax rate the shop offers.
struct Tax {
    double taxRate = 0; // percent
    QString taxId;      // empty until the backend stored the rate

    bool operator==(const Tax &) const = default;
};

// The shop's order of rates: 19 before every other rate, the others ascending.
bool taxRateOrder(const Tax &a, const Tax &b);
