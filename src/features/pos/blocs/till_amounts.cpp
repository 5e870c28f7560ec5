/*
 * Converts till prices between euro doubles and whole cents and derives a receipt's gross, net and
 * tax from them. Sums are built in integer cents with overflow checks, and doubles return only for
 * the wire figures. Failure has two forms: the checked helpers return nullopt, while the functions
 * building on them throw AmountOutOfRange. cartWithinLimit turns both into false, so a cart can be
 * tested without handling exceptions.
 */
#include "features/pos/blocs/till_amounts.h"

#include <cmath>

#include "core/utils/german_number.h"

namespace pos {

namespace till_amounts {

namespace {

// 2^53: up to here a double holds every whole number of cents exactly.
constexpr double exactCentsLimit = 9007199254740992.0;

} // namespace

QString amountLimitMessage()
{
    return QStringLiteral("Beträge über 999.999,99 € sind an der Kasse nicht möglich.");
}

bool withinLimit(qint64 cents)
{
    return cents >= -maxAmountCents && cents <= maxAmountCents;
}

AmountOutOfRange::AmountOutOfRange()
    : std::runtime_error(amountLimitMessage().toStdString())
{
}

// Accepts amounts up to the range where doubles hold whole cents exactly; the till's own limit is
// a separate test in withinLimit.
std::optional<qint64> checkedCents(double euros)
{
    if (!std::isfinite(euros))
        return std::nullopt;
    // The product can land just beside a whole number, and the cast below truncates: 0.29 * 100.0
    // is 28.999999999999996, which would become 28 without this rounding.
    const double cents = std::round(roundToCents(euros) * 100.0);
    if (!std::isfinite(cents) || std::abs(cents) > exactCentsLimit)
        return std::nullopt;
    return qint64(cents);
}

qint64 toCents(double euros)
{
    const std::optional<qint64> cents = checkedCents(euros);
    if (!cents)
        throw AmountOutOfRange();
    return *cents;
}

double toEuros(qint64 cents)
{
    return double(cents) / 100.0;
}

std::optional<qint64> addCents(qint64 a, qint64 b)
{
    qint64 sum = 0;
    // Signed overflow is undefined in C++, so the builtin reports it instead of a check on the
    // finished sum.
    if (__builtin_add_overflow(a, b, &sum))
        return std::nullopt;
    return sum;
}

std::optional<qint64> subtractCents(qint64 a, qint64 b)
{
    qint64 difference = 0;
    if (__builtin_sub_overflow(a, b, &difference))
        return std::nullopt;
    return difference;
}

namespace {

qint64 checkedSum(qint64 a, qint64 b)
{
    const std::optional<qint64> sum = addCents(a, b);
    if (!sum)
        throw AmountOutOfRange();
    return *sum;
}

} // namespace

RateLine rateLine(double taxRate, qint64 gross)
{
    // Rounds halves away from zero, so a cancellation receipt mirrors its sale exactly. The tax is a
    // share of the gross, so for any sane rate it lies within the gross's range.
    const double tax = std::round(double(gross) * taxRate / (100.0 + taxRate));
    // A rate of -100 divides by zero; the infinite or NaN result must be caught before the cast to
    // qint64.
    if (!std::isfinite(tax) || std::abs(tax) > exactCentsLimit)
        throw AmountOutOfRange();
    RateLine line{taxRate, gross, 0, qint64(tax)};
    // Net is the remainder, not rounded separately, so net plus tax equals gross: 1190 at 19 %
    // gives tax 190 and net 1000.
    const std::optional<qint64> net = subtractCents(line.gross, line.tax);
    if (!net)
        throw AmountOutOfRange();
    line.net = *net;
    return line;
}

ReceiptTotals receiptTotals(const QList<ReceiptPosition> &positions)
{
    ReceiptTotals totals;
    for (const ReceiptPosition &position : positions) {
        auto line = std::find_if(totals.rates.begin(), totals.rates.end(),
                                 [&](const RateLine &rate) { return rate.taxRate == position.taxRate; });
        if (line == totals.rates.end()) {
            totals.rates.append(RateLine{position.taxRate, 0, 0, 0});
            // Appending may move the list's storage, so the iterator is fetched again.
            line = totals.rates.end() - 1;
        }
        line->gross = checkedSum(line->gross, toCents(position.totalPrice));
    }
    // Tax is computed once per rate on the summed gross. Two positions of 10 cents at 19 % give 3
    // cents of tax on 20, where rounding each would give 4.
    for (RateLine &line : totals.rates) {
        line = rateLine(line.taxRate, line.gross);
        totals.gross = checkedSum(totals.gross, line.gross);
        totals.net = checkedSum(totals.net, line.net);
        totals.tax = checkedSum(totals.tax, line.tax);
    }
    return totals;
}

WireFigures wireFigures(const QList<ReceiptPosition> &positions)
{
    // The grosses are what was paid: sums of whole cents, converted to euros once. Added up as doubles,
    // 0,10 € and 0,20 € made 0.30000000000000004 beside a payment of 0.3.
    const ReceiptTotals totals = receiptTotals(positions);
    WireFigures figures;
    figures.gross = toEuros(totals.gross);
    for (const RateLine &rate : totals.rates)
        figures.rates.append(WireTaxLine{rate.taxRate, toEuros(rate.gross), 0, 0});
    // Net stays an unrounded double here, so it can differ by fractions of a cent from the net in
    // receiptTotals.
    for (const ReceiptPosition &position : positions)
        figures.net += position.totalPrice / (1.0 + position.taxRate / 100.0);
    figures.tax = figures.gross - figures.net;
    for (WireTaxLine &line : figures.rates) {
        line.net = line.gross / (1.0 + line.taxRate / 100.0);
        line.tax = line.gross - line.net;
    }
    return figures;
}

bool cartWithinLimit(const QList<ReceiptPosition> &positions)
{
    for (const ReceiptPosition &position : positions) {
        // Each position is checked before the sum, since oversized amounts of opposite sign could
        // cancel out in the total.
        const std::optional<qint64> unit = checkedCents(position.unitPrice);
        const std::optional<qint64> total = checkedCents(position.totalPrice);
        if (!unit || !total || !withinLimit(*unit) || !withinLimit(*total))
            return false;
    }
    try {
        return withinLimit(receiptTotals(positions).gross);
    } catch (const AmountOutOfRange &) {
        return false;
    }
}

} // namespace till_amounts

} // namespace pos
