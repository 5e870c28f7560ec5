#include "features/invoices/blocs/invoice_rules.h"

#include <algorithm>
#include <cmath>

#include "core/utils/german_number.h"

namespace invoices {

namespace invoice_rules {

double taxRateOf(const std::optional<Tax> &tax)
{
    return tax ? tax->taxRate : 19.0;
}

double grossOf(double net, double rate)
{
    return net * (1 + rate / 100);
}

double netOf(double gross, double rate)
{
    return gross * (1 / (1 + rate / 100));
}

int nextPositionIndex(const QList<InvoicePosition> &positions)
{
    int highest = 0;
    for (const InvoicePosition &position : positions)
        highest = std::max(highest, position.invoicePositionIndex);
    return highest + 10;
}

QStringList shortIdsOnLines(const QList<InvoicePosition> &positions, std::optional<int> exceptIndex)
{
    QStringList ids;
    for (int i = 0; i < positions.size(); ++i) {
        if (exceptIndex && *exceptIndex == i)
            continue;
        for (const IndividualPart &piece : positions.at(i).positionParts) {
            if (!piece.shortId.isEmpty())
                ids << piece.shortId;
        }
    }
    return ids;
}

QList<ReceiptPosition> tillLinesFor(const Invoice &invoice)
{
    QList<ReceiptPosition> lines;
    for (const InvoicePosition &position : invoice.positions) {
        const double rate = taxRateOf(position.tax);
        ReceiptPosition line;
        line.quantity = position.count;
        line.name = position.name.value_or(QString());
        line.unitPrice = roundToCents(invoice.b2b ? grossOf(position.priceB2bNet, rate) : position.priceB2cGross);
        line.totalPrice = roundToCents(line.unitPrice * line.quantity);
        line.taxRate = rate;
        line.reference = invoice.invoiceNumber;
        line.referenceDomain = ReferenceDomain::invoice;
        lines << line;
    }
    return lines;
}

QList<add_invoice::AddInvoicePayment> tillPaymentsFor(double cash, double card, double open, const QDateTime &now)
{
    QList<add_invoice::AddInvoicePayment> payments;
    const auto payment = [&](double amount, const QString &method) {
        InvoicePayment made;
        made.date = now;
        made.amount = roundToCents(amount);
        made.paymentMethod = method;
        payments << add_invoice::AddInvoicePayment{made, false};
    };
    if (roundToCents(card) != 0)
        payment(card, QStringLiteral("Karte"));
    if (roundToCents(cash) != 0)
        payment(cash, QStringLiteral("Bar"));
    // Compared in cents: 0,1 + 0,2 paid on 0,30 must close the invoice.
    if (!payments.isEmpty())
        payments.last().close = std::llround(roundToCents(cash + card) * 100) >= std::llround(roundToCents(open) * 100);
    return payments;
}

} // namespace invoice_rules

} // namespace invoices
