#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

#include "customer_repository/models/customer.h"
#include "invoice_repository/models/invoice.h"

namespace settings {

// One comparison row of the first synchronisation: a record as Lexware Office holds it and the local
// record of the same number.
template <typename Record> struct SyncWrapper {
    Record lexwareItem{};
    std::optional<Record> localItem{};
    bool isEqual = false; // false without a local record
    bool selected = true;
    int index = 0; // the row's position in the full list, in the order of the Lexware Office list

    SyncWrapper copyWith(bool nextSelected) const
    {
        SyncWrapper next = *this;
        next.selected = nextSelected;
        return next;
    }

    bool operator==(const SyncWrapper &) const = default;
};

enum class LexofficeInitialSyncStatus { loading, loaded, successCustomer, successInvoice, failure };

struct LexofficeInitialSyncState {
    LexofficeInitialSyncStatus status = LexofficeInitialSyncStatus::loaded;
    // True shows every row of the section, false only the new and differing ones.
    bool showConflictCustomers = false;
    bool showConflictInvoices = false;
    QList<SyncWrapper<Customer>> customers{};
    QList<SyncWrapper<Invoice>> invoices{};
    std::optional<QString> message{}; // the busy text while loading, the failure text after one

    bool operator==(const LexofficeInitialSyncState &) const = default;
};

// What a sync of the chosen rows writes: records added (new numbers) and overwritten (differing ones).
struct SyncCounts {
    int added = 0;
    int overwritten = 0;

    bool operator==(const SyncCounts &) const = default;
};

// An invoice that was issued (anything but a draft) is a document the customer may hold: a sync must
// not change its sums unless the user says so.
inline bool isIssuedInvoice(const Invoice &invoice)
{
    return invoice.status != Invoice::draftStatus;
}

// The numbers of the issued local invoices that a sync of the chosen rows would overwrite.
inline QStringList issuedInvoicesToOverwrite(const QList<SyncWrapper<Invoice>> &rows)
{
    QStringList numbers;
    for (const SyncWrapper<Invoice> &row : rows) {
        if (row.selected && !row.isEqual && row.localItem && isIssuedInvoice(*row.localItem))
            numbers.append(row.localItem->invoiceNumber);
    }
    return numbers;
}

template <typename Record> SyncCounts syncCounts(const QList<SyncWrapper<Record>> &rows)
{
    SyncCounts counts;
    for (const SyncWrapper<Record> &row : rows) {
        if (!row.selected || row.isEqual)
            continue;
        if (row.localItem)
            ++counts.overwritten;
        else
            ++counts.added;
    }
    return counts;
}

} // namespace settings
