#pragma once

#include <optional>
#include <stdexcept>

#include <QList>
#include <QString>
#include <QtGlobal>

#include "cash_register_repository/models/receipt_position.h"

namespace pos {

// The till's money in whole cents: a double in euros is converted once, with the shared rounding, and
// every sum, tax and payment is then exact.
namespace till_amounts {

// The largest amount the till takes, for one line, a receipt's total and each typed amount:
// 999.999,99 €. Typed amounts beyond it are refused, so no sum of the till comes near the 64-bit range.
inline constexpr qint64 maxAmountCents = 99'999'999;
// "Beträge über 999.999,99 € sind an der Kasse nicht möglich."
QString amountLimitMessage();
bool withinLimit(qint64 cents);

// An amount beyond what the till computes with; what() is the German message.
class AmountOutOfRange : public std::runtime_error {
public:
    AmountOutOfRange();
};

// Euros in whole cents; none for a value that is no finite number or beyond ±2^53 cents, where a
// double no longer holds every cent.
std::optional<qint64> checkedCents(double euros);
// As checkedCents; throws AmountOutOfRange instead of none.
qint64 toCents(double euros);
double toEuros(qint64 cents);

// Sums and differences that refuse instead of wrapping: none when the result leaves 64 bits.
std::optional<qint64> addCents(qint64 a, qint64 b);
std::optional<qint64> subtractCents(qint64 a, qint64 b);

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
// tax; the receipt's totals are the sums of the rate lines. Throws AmountOutOfRange when a line is no
// amount or a sum leaves 64 bits.
ReceiptTotals receiptTotals(const QList<ReceiptPosition> &positions);

// Whether every line's unit price and total and the cart's gross total lie within maxAmountCents.
bool cartWithinLimit(const QList<ReceiptPosition> &positions);

} // namespace till_amounts

} // namespace pos
