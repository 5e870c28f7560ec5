#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/bloc/empty_event.h"
#include "core/bloc/state_with_status.h"
#include "customer_repository/models/customer.h"
#include "invoice_repository/models/invoice.h"
#include "statistics_repository/models/statistic_document.h"

namespace invoices {

enum class InvoiceStatus { loading, loaded, error, openCustomerDialog };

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
    // The figures above the list: the statistics of the current year, loaded with the page and again
    // whenever an invoice changes; none until they came.
    std::optional<StatisticDocument> figures{};

    // The state going to `nextStatus`, with `nextMessage` when one is given; the dialog's customer is
    // not carried over.
    InvoiceState copyWith(InvoiceStatus nextStatus, std::optional<QString> nextMessage = std::nullopt) const;

    bool operator==(const InvoiceState &) const = default;
};

inline InvoiceState InvoiceState::copyWith(InvoiceStatus nextStatus, std::optional<QString> nextMessage) const
{
    InvoiceState next = stateWithStatus(*this, nextStatus, std::move(nextMessage));
    next.customerDialogData.reset();
    return next;
}

struct InvoiceSubscribe : EmptyEvent<InvoiceSubscribe> {};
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
