#include "invoice_repository/models/invoice_payment.h"

#include "core/json/wire_optional_dates.h"
#include "core/utils/enum_texts.h"

using wire::Json;

namespace {

constexpr std::array invoicePaymentDomainWireTexts{"RECEIPT", "MANUAL"};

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
    static constexpr std::array texts{"InvoicePaymentReferenceDomain.receipt", "InvoicePaymentReferenceDomain.manual"};
    return enumText(domain, texts);
}

InvoicePayment InvoicePayment::fromJson(const Json &json)
{
    InvoicePayment payment;
    payment.date = wire::requireDateTimeAsSent(json, "date");
    payment.amount = wire::requireDouble(json, "amount");
    payment.paymentMethod = wire::optionalString(json, "payment_method");
    if (const std::optional<QString> domain = wire::optionalString(json, "reference_domain")) {
        payment.referenceDomain = invoicePaymentReferenceDomainFromWireText(*domain);
        if (!payment.referenceDomain)
            throw wire::ReadError("key \"reference_domain\": unknown domain " + domain->toStdString());
    }
    payment.reference = wire::optionalString(json, "reference");
    payment.invoicePaymentId = wire::requireString(json, "invoice_payment_id");
    return payment;
}

Json InvoicePayment::toJson() const
{
    Json json = Json::object();
    json["date"] = wire::toStd(wire::formatDateTimeAsHeld(date));
    json["amount"] = amount;
    json["payment_method"] = wire::toJson(paymentMethod);
    json["reference_domain"] = wire::toStd(
        invoicePaymentReferenceDomainWireText(referenceDomain.value_or(InvoicePaymentReferenceDomain::manual)));
    json["reference"] = wire::toJson(reference);
    wire::putUnlessEmpty(json, "invoice_payment_id", invoicePaymentId);
    return json;
}
