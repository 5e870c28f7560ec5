#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/bloc/replace_if_given.h"
#include "customer_repository/models/customer.h"
#include "invoice_repository/models/invoice.h"

namespace invoices {

enum class InvoiceStatus { loading, loaded, error, openCustomerDialog };

// What a copy of the invoices page's state changes besides its status.
struct InvoiceChanges {
    std::optional<QList<Invoice>> data{};
    std::optional<int> totalDocumentCount{};
    std::optional<int> offset{};
    std::optional<QString> query{};
    std::optional<Customer> customerDialogData{};
    std::optional<QString> message{};
};

// The invoices page: one page of invoices under a search text. The page's records stay while a load
// runs and after a failure.
struct InvoiceState {
    InvoiceStatus status = InvoiceStatus::loading;
    std::optional<QList<Invoice>> data{};
    std::optional<int> totalDocumentCount{};
    std::optional<int> offset{};
    std::optional<QString> query{};
    // Only in a state with status openCustomerDialog.
    std::optional<Customer> customerDialogData{};
    std::optional<QString> message{};

    // Absent values keep the old ones, but `customerDialogData` is always the value passed.
    InvoiceState copyWith(InvoiceStatus nextStatus, const InvoiceChanges &changes = {}) const;

    bool operator==(const InvoiceState &) const = default;
};

inline InvoiceState InvoiceState::copyWith(InvoiceStatus nextStatus, const InvoiceChanges &changes) const
{
    InvoiceState next = *this;
    next.status = nextStatus;
    replaceIfGiven(next.data, changes.data);
    replaceIfGiven(next.totalDocumentCount, changes.totalDocumentCount);
    replaceIfGiven(next.offset, changes.offset);
    replaceIfGiven(next.query, changes.query);
    next.customerDialogData = changes.customerDialogData;
    replaceIfGiven(next.message, changes.message);
    return next;
}

struct InvoiceSubscribe {
    bool operator==(const InvoiceSubscribe &) const = default;
};
// No offset: the first page; no query: the state's search text.
struct LoadInvoice {
    std::optional<int> offset{};
    std::optional<QString> query{};
    bool operator==(const LoadInvoice &) const = default;
};
struct InvoiceLoadCustomerDialog {
    QString customerNumber;
    bool operator==(const InvoiceLoadCustomerDialog &) const = default;
};
// The invoices from `start` to `end` as one PDF (on the letterhead with `letterhead`), or as CSV.
struct PrintInvoices {
    QDateTime start;
    QDateTime end;
    bool letterhead = false;
    bool csv = false;
    bool operator==(const PrintInvoices &) const = default;
};

} // namespace invoices
