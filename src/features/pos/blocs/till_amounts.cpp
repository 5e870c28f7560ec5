#include "features/pos/blocs/till_amounts.h"

#include <cmath>

#include "core/utils/german_number.h"

namespace pos {

namespace till_amounts {

qint64 toCents(double euros)
{
    return std::llround(roundToCents(euros) * 100.0);
}

double toEuros(qint64 cents)
{
    return double(cents) / 100.0;
}

ReceiptTotals receiptTotals(const QList<ReceiptPosition> &positions)
{
    ReceiptTotals totals;
    for (const ReceiptPosition &position : positions) {
        auto line = std::find_if(totals.rates.begin(), totals.rates.end(),
                                 [&](const RateLine &rate) { return rate.taxRate == position.taxRate; });
        if (line == totals.rates.end()) {
            totals.rates.append(RateLine{position.taxRate, 0, 0, 0});
            line = totals.rates.end() - 1;
        }
        line->gross += toCents(position.totalPrice);
    }
    for (RateLine &line : totals.rates) {
        // llround rounds halves away from zero, so a cancellation receipt mirrors its sale exactly.
        line.tax = std::llround(double(line.gross) * line.taxRate / (100.0 + line.taxRate));
        line.net = line.gross - line.tax;
        totals.gross += line.gross;
        totals.net += line.net;
        totals.tax += line.tax;
    }
    return totals;
}

} // namespace till_amounts

} // namespace pos
