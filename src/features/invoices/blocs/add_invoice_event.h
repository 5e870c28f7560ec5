#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "core/bloc/empty_event.h"
#include "core/bloc/optional_change.h"
#include "customer_repository/models/customer.h"
#include "invoice_repository/models/invoice.h"
#include "invoice_repository/models/invoice_payment.h"
#include "invoice_repository/models/invoice_position.h"

namespace invoices {

// The events of the invoice editor's holder (AddInvoiceBloc).
namespace add_invoice {

// A stored invoice by record (only its number is used) or number; otherwise, when `invoicePositions`
// is given, a new invoice prefilled with them and the customer, jobs, payments and text.
struct LoadInvoiceById {
    std::optional<Invoice> invoice{};
    std::optional<QString> invoiceId{};
    std::optional<QStringList> jobNumbers{};
    std::optional<Customer> customer{};
    std::optional<QList<InvoicePosition>> invoicePositions{};
    std::optional<QList<InvoicePayment>> invoicePayments{};
    std::optional<QString> invoiceText{};
    bool operator==(const LoadInvoiceById &) const = default;
};

// A chosen customer decides the business flag (business exactly with a B2B code); switching the
// delivery date off clears it.
struct ChangeData {
    OptionalChange<Customer> customer{};
    std::optional<bool> b2b{};
    std::optional<QDateTime> date{};
    std::optional<bool> enableDeliveryDate{};
    OptionalChange<QDateTime> deliveryDate{};
    bool operator==(const ChangeData &) const = default;
};

struct ReloadCustomer {
    QString customerNumber;
    bool operator==(const ReloadCustomer &) const = default;
};

// Without `index` the line is appended; the lines are then ordered by their position index.
struct EditPosition {
    InvoicePosition position;
    std::optional<int> index{};
    bool operator==(const EditPosition &) const = default;
};

struct RemovePosition {
    int index = 0;
    bool operator==(const RemovePosition &) const = default;
};

// Creates the composed invoice; `lexwareConnected` keeps the handed-over payments out of it.
struct AddInvoice {
    bool draft = false;
    bool lexwareConnected = false;
    bool operator==(const AddInvoice &) const = default;
};

struct SendInvoiceEmail : EmptyEvent<SendInvoiceEmail> {};

// `close`: the payment settles the invoice.
struct AddInvoicePayment {
    InvoicePayment payment;
    bool close = false;
    bool operator==(const AddInvoicePayment &) const = default;
};

// The payments of one till result, sent one after the other in this order, each once the previous
// one was answered; a failure stops the rest.
struct AddInvoicePayments {
    QList<AddInvoicePayment> payments;
    bool operator==(const AddInvoicePayments &) const = default;
};

struct StornoInvoice : EmptyEvent<StornoInvoice> {};

// `bg`: on the shop's letterhead.
struct GenerateInvoicePdf {
    bool bg = false;
    bool operator==(const GenerateInvoicePdf &) const = default;
};

struct OpenInvoiceInLexoffice : EmptyEvent<OpenInvoiceInLexoffice> {};

} // namespace add_invoice

} // namespace invoices
