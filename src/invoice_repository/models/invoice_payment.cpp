/*
 * Reads and writes payments on an invoice through a field table, and translates the payment's
 * domain between enum and text. PaymentDomain plugs that translation into the table, so an unknown
 * text becomes a read error there, while the plain lookup function just returns none.
 */
#include "invoice_repository/models/invoice_payment.h"

#include "core/json/wire_fields.h"
#include "core/utils/enum_texts.h"

using wire::Json;

namespace {

// Same order as the enumerators: "RECEIPT" belongs to `receipt`, "MANUAL" to `manual`. A new
// domain needs its text at the matching place here and in invoicePaymentReferenceDomainText.
constexpr std::array invoicePaymentDomainWireTexts{"RECEIPT", "MANUAL"};

// A domain no payment carries fails the record; a payment without one is sent as a manual one.
struct PaymentDomain : wire::NoneWhenAbsent<PaymentDomain, InvoicePaymentReferenceDomain> {
    static InvoicePaymentReferenceDomain require(const Json &json, const char *key)
    {
        const QString domain = wire::requireString(json, key);
        const std::optional<InvoicePaymentReferenceDomain> known = invoicePaymentReferenceDomainFromWireText(domain);
        // The match is exact, so "CASH" fails the payment, and so does "manual" in small letters.
        if (!known)
            throw wire::ReadError("key \"reference_domain\": unknown domain " + domain.toStdString());
        return *known;
    }
    static Json write(InvoicePaymentReferenceDomain domain)
    {
        return wire::toStd(invoicePaymentReferenceDomainWireText(domain));
    }
    // Not symmetric with reading: a payment read without a domain holds none, but once sent it
    // carries "MANUAL".
    static Json none() { return write(InvoicePaymentReferenceDomain::manual); }
};

constexpr auto invoicePaymentFields = std::make_tuple(
    wire::field<wire::TimeAsSent>("date", &InvoicePayment::date), wire::field("amount", &InvoicePayment::amount),
    wire::field("payment_method", &InvoicePayment::paymentMethod),
    wire::field<PaymentDomain>("reference_domain", &InvoicePayment::referenceDomain),
    wire::field("reference", &InvoicePayment::reference),
    wire::field("invoice_payment_id", &InvoicePayment::invoicePaymentId, wire::Written::whenSet));

} // namespace

QString invoicePaymentReferenceDomainWireText(InvoicePaymentReferenceDomain domain)
{
    return enumText(domain, invoicePaymentDomainWireTexts);
}

std::optional<InvoicePaymentReferenceDomain> invoicePaymentReferenceDomainFromWireText(const QString &text)
{
    return enumFromText<InvoicePaymentReferenceDomain>(text, invoicePaymentDomainWireTexts);
}

QString invoicePaymentReferenceDomainText(InvoicePaymentReferenceDomain domain)
{
    // Separate from the wire texts; fromJson does not accept these, so they must not be sent as
    // "reference_domain".
    static constexpr std::array texts{"InvoicePaymentReferenceDomain.receipt", "InvoicePaymentReferenceDomain.manual"};
    return enumText(domain, texts);
}

InvoicePayment InvoicePayment::fromJson(const Json &json)
{
    return wire::readRecord<InvoicePayment>(json, invoicePaymentFields);
}

Json InvoicePayment::toJson() const
{
    return wire::writeRecord(*this, invoicePaymentFields);
}
