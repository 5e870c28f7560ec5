#pragma once

#include <functional>
#include <memory>

#include <QCoro/QCoroTask>
#include <QDateTime>

#include "core/bloc/bloc_base.h"
#include "features/settings/blocs/lexoffice_initial_sync_state.h"

class CustomerRepository;
class FileHandlingRepository;
class InvoiceRepository;
struct UploadListItem;

namespace settings {

// The page's events; in a namespace of their own, as other holders use some of these names.
namespace lexoffice_sync {

struct LoadCustomers {};
struct SyncCustomers {
    int shopNumber = 0;
};
struct LoadInvoices {};
struct SyncInvoices {
    int shopNumber = 0;
    // Issued local invoices are left as they are unless the user chose to overwrite them too.
    bool overwriteIssued = false;
};
struct ToggleConflictCustomers {};
struct ToggleConflictInvoices {};
struct ChangeSelection {
    bool selected = true;
    int index = 0;
    bool isCustomer = true;

    bool operator==(const ChangeSelection &) const = default;
};

} // namespace lexoffice_sync

// The first synchronisation with Lexware Office: compares its customers and invoices with the local
// ones by number and writes the chosen new and differing records through the backup import ("upsert").
// A failure keeps every row and choice, so the user can sync again or reload.
class LexofficeInitialSyncBloc : public Bloc<LexofficeInitialSyncState> {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // The customer and invoice repositories are bound to the shop's Lexware Office connection.
    LexofficeInitialSyncBloc(std::shared_ptr<CustomerRepository> customers,
                             std::shared_ptr<FileHandlingRepository> files, std::shared_ptr<InvoiceRepository> invoices,
                             Clock clock = {}, QObject *parent = nullptr);

    void add(const lexoffice_sync::LoadCustomers &event);
    void add(const lexoffice_sync::SyncCustomers &event);
    void add(const lexoffice_sync::LoadInvoices &event);
    void add(const lexoffice_sync::SyncInvoices &event);
    void add(const lexoffice_sync::ToggleConflictCustomers &event);
    void add(const lexoffice_sync::ToggleConflictInvoices &event);
    void add(const lexoffice_sync::ChangeSelection &event);

    // Pairs each Lexware Office record with the first local one of the same number (through a hash, so
    // that thousands of records pair at once).
    static QList<SyncWrapper<Customer>> pairCustomers(const QList<Customer> &lexware, const QList<Customer> &local);
    static QList<SyncWrapper<Invoice>> pairInvoices(const QList<Invoice> &lexware, const QList<Invoice> &local);

private:
    QCoro::Task<void> onLoadCustomers();
    QCoro::Task<void> onSyncCustomers(int shopNumber);
    QCoro::Task<void> onLoadInvoices();
    QCoro::Task<void> onSyncInvoices(int shopNumber, bool overwriteIssued);
    // How one kind of records ends its sync: their German plural for the messages, their English one for
    // the log, the status once they are up and how the synced rows leave the state.
    struct SyncUpload {
        QString records;
        QString logged;
        LexofficeInitialSyncStatus done;
        std::function<void(LexofficeInitialSyncState &)> clearSynced;
    };
    // The last step of a sync: the prepared records go up as a backup (when there are any), then the
    // synced rows are cleared and the state is `upload.done`.
    QCoro::Task<void> uploadSynced(UploadListItem item, int shopNumber, SyncUpload upload);
    // The state while the page waits (`message` says for what) and the state after a failure.
    LexofficeInitialSyncState waiting(const QString &message) const;
    LexofficeInitialSyncState failed(const QString &message) const;

    std::shared_ptr<CustomerRepository> m_customers;
    std::shared_ptr<FileHandlingRepository> m_files;
    std::shared_ptr<InvoiceRepository> m_invoices;
    Clock m_clock;
};

} // namespace settings
