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

// The cents of one rate's line from its gross: tax = round(gross × rate / (100 + rate)), net = gross −
// tax. Throws AmountOutOfRange when the tax is beyond exact cents.
RateLine rateLine(double taxRate, qint64 gross);

// Per rate: gross = the sum of its line totals, then as rateLine; the receipt's totals are the sums of
// the rate lines. Throws AmountOutOfRange when a line is no amount or a sum leaves 64 bits.
ReceiptTotals receiptTotals(const QList<ReceiptPosition> &positions);

// A receipt's figures as the backend books them, in euros, net and tax not rounded (the grosses are cents):
// the backend checks the tax lines against the totals by these rules, which cents would break (0,03 € at
// 19 % and 0,07 € at 7 %: net 0.0906, not 0.10). Screen, paper, payments and the drawer keep the cents of
// receiptTotals.
struct WireTaxLine {
    double taxRate = 0;
    double gross = 0; // the rate's line totals in cents, summed
    double net = 0;   // gross ÷ (1 + rate ÷ 100)
    double tax = 0;   // gross − net
    bool operator==(const WireTaxLine &) const = default;
};

struct WireFigures {
    QList<WireTaxLine> rates; // in the order each rate first occurs in the cart
    double gross = 0;         // the sum of the line totals in cents: what the payments add up to
    double net = 0;           // the sum of each line total ÷ (1 + its rate ÷ 100)
    double tax = 0;           // gross − net
    bool operator==(const WireFigures &) const = default;
};

// Throws AmountOutOfRange as receiptTotals does.
WireFigures wireFigures(const QList<ReceiptPosition> &positions);

// Whether every line's unit price and total and the cart's gross total lie within maxAmountCents.
bool cartWithinLimit(const QList<ReceiptPosition> &positions);

} // namespace till_amounts

} // namespace pos
