/*
 * Works out job, estimate and invoice figures from the records passed in, without any shared
 * state. The invoice functions first add up the positions in the customer's own price kind, then
 * group them by tax rate, since tax can only be taken per rate. From there the sum in the
 * customer's own kind is finished, and the other one adds the tax or takes it out. The tax text
 * uses the same grouping, so its lines match the sums.
 */
#include "record_helpers/money_sums.h"

#include <algorithm>
#include <utility>

#include "core/utils/german_number.h"

namespace {

constexpr double defaultTaxRate = 19.0;

double unitPrice(bool b2b, const InvoicePosition &position)
{
    return b2b ? position.priceB2bNet : position.priceB2cGross;
}

// The result is already the net sum for business customers and the gross sum for private ones; two
// pieces at 10.00 and one at 5.00 give 25.00.
double positionsBase(bool b2b, const QList<InvoicePosition> &positions)
{
    double base = 0;
    for (const InvoicePosition &position : positions)
        base += position.count * unitPrice(b2b, position);
    return base;
}

// Rate -> base (net for b2b, gross otherwise), in the order each rate first occurs. Rates compare as
// numbers, so 19 and 19.0 share an entry.
QList<std::pair<double, double>> basesPerRate(bool b2b, const QList<InvoicePosition> &positions)
{
    QList<std::pair<double, double>> bases;
    for (const InvoicePosition &position : positions) {
        // Positions without a tax land in the same entry as positions that state 19.
        const double rate = position.tax ? position.tax->taxRate : defaultTaxRate;
        const double amount = position.count * unitPrice(b2b, position);
        // Searching a list instead of using a sorted map keeps the rates in the order of the
        // positions, which generateTaxText prints.
        auto entry = std::find_if(bases.begin(), bases.end(), [rate](const auto &e) { return e.first == rate; });
        if (entry == bases.end())
            bases.append({rate, amount});
        else
            entry->second += amount;
    }
    return bases;
}

// The tax inside a gross amount: 119 at 19 % is 119 - 119 / 1.19 = 19. A rate of 0 divides by 1
// and gives 0.
double taxIncludedIn(double gross, double rate)
{
    return gross - gross / (rate / 100 + 1);
}

} // namespace

double calculateJobSum(const Device &device, const QList<Error> &errors, bool isB2b)
{
    double sum = 0;
    for (const Error &error : errors) {
        const auto price = std::find_if(device.errorPrices.cbegin(), device.errorPrices.cend(),
                                        [&error](const ErrorPrice &entry) { return entry.isFor(error); });
        if (price == device.errorPrices.cend())
            continue;
        // An entry that lacks the price for this customer type adds 0; the other type's price is
        // not used in its place.
        sum += (isB2b ? price->priceB2b : price->priceB2c).value_or(0.0);
    }
    return sum;
}

double calculateKvaSum(const Kva &kva)
{
    // Any required group replaces the base price, even when nothing in it is selected. With a base
    // price of 50, a selected required option of 80 and an optional one of 10 the sum is 90;
    // without required groups it is 60.
    double sum = kva.requiredPositions.isEmpty() ? kva.kvaPrice : 0.0;
    for (const KvaGroups *groups : {&kva.requiredPositions, &kva.optionalPositions}) {
        for (const QList<KvaPosition> &group : *groups) {
            for (const KvaPosition &position : group) {
                if (position.selected)
                    sum += position.optionPrice;
            }
        }
    }
    return sum;
}

double calculateInvoiceSumBrutto(bool b2b, const QList<InvoicePosition> &positions)
{
    const double base = positionsBase(b2b, positions);
    if (!b2b)
        return base;
    // Tax goes on top of each rate's net base: 100 at 19 % and 50 at 7 % give 19 + 3.5, so 172.50
    // gross.
    double tax = 0;
    for (const auto &[rate, net] : basesPerRate(b2b, positions))
        tax += net * rate / 100;
    return base + tax;
}

double calculateInvoiceSumNetto(bool b2b, const QList<InvoicePosition> &positions)
{
    const double base = positionsBase(b2b, positions);
    if (b2b)
        return base;
    // Tax is taken out of each rate's gross base: 119 at 19 % and 107 at 7 % hold 19 + 7, so 226
    // gross becomes 200 net.
    double tax = 0;
    for (const auto &[rate, gross] : basesPerRate(b2b, positions))
        tax += taxIncludedIn(gross, rate);
    return base - tax;
}

QString generateTaxText(bool b2b, const QList<InvoicePosition> &positions)
{
    const QList<std::pair<double, double>> bases = basesPerRate(b2b, positions);
    QString text;
    for (const auto &[rate, base] : bases) {
        const double tax = b2b ? base * rate / 100 : taxIncludedIn(base, rate);
        text += QStringLiteral("Umsatzsteuer (") + formatDecimal(rate) + QStringLiteral(" %");
        // With a single rate the base is the whole invoice, so it is named only when there are
        // several. No positions give an empty text.
        if (bases.size() >= 2)
            text += QStringLiteral(" aus ") + formatAmount(base);
        text += QStringLiteral("):   ") + formatAmount(tax) + u'\n';
    }
    return text;
}

double invoiceOpenAmount(const Invoice &invoice)
{
    // Settled and cancelled invoices return early, whatever their sums say; the status must match
    // one of these texts exactly.
    if (invoice.status == QStringLiteral("paid") || invoice.status == QStringLiteral("storno") ||
        invoice.status == QStringLiteral("voided"))
        return 0.0;
    // A claimed amount above the gross sum gives a negative result: 50 less 60 is -10.
    return roundToCents(invoice.sumGross - invoice.claimed.value_or(0.0));
}
