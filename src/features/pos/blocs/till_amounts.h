#pragma once

#include <QList>
#include <QtGlobal>

#include "cash_register_repository/models/receipt_position.h"

namespace pos {

// The till's money in whole cents: a double in euros is converted once, with the shared rounding, and
// every sum, tax and payment is then exact.
namespace till_amounts {

qint64 toCents(double euros);
double toEuros(qint64 cents);

struct RateLine {
    double taxRate = 0;
    qint64 gross = 0;
    qint64 net = 0;
    qint64 tax = 0;
    bool operator==(const RateLine &) const = default;
};

struct ReceiptTotals {
    QList<RateLine> rates; // in the order each rate first occurs in the cart
    qint64 gross = 0;
    qint64 net = 0;
    qint64 tax = 0;
    bool operator==(const ReceiptTotals &) const = default;
};

// Per rate: gross = the sum of its line totals, tax = round(gross × rate / (100 + rate)), net = gross −
// tax; the receipt's totals are the sums of the rate lines.
ReceiptTotals receiptTotals(const QList<ReceiptPosition> &positions);

} // namespace till_amounts

} // namespace pos
