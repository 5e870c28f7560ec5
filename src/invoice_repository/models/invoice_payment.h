#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QDateTime>
#include <QString>

// Where a payment on an invoice comes from.
enum class InvoicePaymentReferenceDomain {
    // Taken at the till; the reference is the receipt's number (a job's down payment).
    receipt,
    // Entered by hand.
    manual,
};

// "RECEIPT", "MANUAL".
QString invoicePaymentReferenceDomainWireText(InvoicePaymentReferenceDomain domain);
// Exact match; none for a text that no domain carries.
std::optional<InvoicePaymentReferenceDomain> invoicePaymentReferenceDomainFromWireText(const QString &text);
// "InvoicePaymentReferenceDomain.manual".
QString invoicePaymentReferenceDomainText(InvoicePaymentReferenceDomain domain);

// A payment received on an invoice. Wire record and model at once.
struct InvoicePayment {
    // Kept as sent: a text with "Z" stays UTC, one without a zone is local.
    QDateTime date;
    double amount = 0;
    // Free text; the till's down payments say "Bar" or "Karte".
    std::optional<QString> paymentMethod;
    std::optional<InvoicePaymentReferenceDomain> referenceDomain;
    std::optional<QString> reference;
    QString invoicePaymentId; // empty until the backend stored the payment

    bool operator==(const InvoicePayment &) const = default;

    // Throws wire::ReadError, also for a "reference_domain" that no domain carries.
    static InvoicePayment fromJson(const nlohmann::ordered_json &json);
    // A payment without a domain is sent as "MANUAL"; an empty id is left out.
    nlohmann::ordered_json toJson() const;
};
