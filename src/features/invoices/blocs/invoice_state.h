#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "customer_repository/models/customer.h"
#include "invoice_repository/models/invoice.h"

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

    // Absent values keep the old ones, but `customerDialogData` is always the value passed.
    InvoiceState copyWith(InvoiceStatus nextStatus, std::optional<QList<Invoice>> nextData = std::nullopt,
                          std::optional<int> nextTotal = std::nullopt, std::optional<int> nextOffset = std::nullopt,
                          std::optional<QString> nextQuery = std::nullopt,
                          std::optional<Customer> nextCustomerDialogData = std::nullopt,
                          std::optional<QString> nextMessage = std::nullopt) const
    {
        InvoiceState next = *this;
        next.status = nextStatus;
        if (nextData)
            next.data = std::move(nextData);
        if (nextTotal)
            next.totalDocumentCount = nextTotal;
        if (nextOffset)
            next.offset = nextOffset;
        if (nextQuery)
            next.query = std::move(nextQuery);
        next.customerDialogData = std::move(nextCustomerDialogData);
        if (nextMessage)
            next.message = std::move(nextMessage);
        return next;
    }

    bool operator==(const InvoiceState &) const = default;
};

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
