#include "features/settings/blocs/lexoffice_initial_sync_bloc.h"

#include <nlohmann/json.hpp>

#include <QHash>

#include "customer_repository/customer_repository.h"
#include "customer_repository/entities/customer_entity.h"
#include "file_handling_repository/backup_format.h"
#include "file_handling_repository/file_handling_repository.h"
#include "file_handling_repository/upload_list_item.h"
#include "invoice_repository/entities/invoice_entity.h"
#include "invoice_repository/invoice_repository.h"

namespace settings {

namespace {

const QString syncMinutesLine = QStringLiteral("\n(Dies kann einige Minuten benötigen)");

template <typename Record, typename Key, typename Equal>
QList<SyncWrapper<Record>> pairRecords(const QList<Record> &lexware, const QList<Record> &local, Key key, Equal equal)
{
    QHash<QString, qsizetype> byNumber;
    byNumber.reserve(local.size());
    // Backwards, so that of several records with one number the first one stays.
    for (qsizetype i = local.size() - 1; i >= 0; --i)
        byNumber.insert(key(local[i]), i);
    QList<SyncWrapper<Record>> rows;
    rows.reserve(lexware.size());
    for (qsizetype i = 0; i < lexware.size(); ++i) {
        SyncWrapper<Record> row;
        row.lexwareItem = lexware[i];
        const auto found = byNumber.constFind(key(lexware[i]));
        if (found != byNumber.cend())
            row.localItem = local[*found];
        row.isEqual = row.localItem && equal(lexware[i], *row.localItem);
        row.selected = true;
        row.index = int(i);
        rows.append(std::move(row));
    }
    return rows;
}

template <typename Record> bool syncTakesPart(const SyncWrapper<Record> &row)
{
    return row.selected && !row.isEqual;
}

} // namespace

LexofficeInitialSyncBloc::LexofficeInitialSyncBloc(std::shared_ptr<CustomerRepository> customers,
                                                   std::shared_ptr<FileHandlingRepository> files,
                                                   std::shared_ptr<InvoiceRepository> invoices, Clock clock,
                                                   QObject *parent)
    : Bloc<LexofficeInitialSyncState>(QStringLiteral("LexofficeInitialSyncBloc"), {}, parent)
    , m_customers(std::move(customers))
    , m_files(std::move(files))
    , m_invoices(std::move(invoices))
    , m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTimeUtc(); }))
{
}

QList<SyncWrapper<Customer>> LexofficeInitialSyncBloc::pairCustomers(const QList<Customer> &lexware,
                                                                     const QList<Customer> &local)
{
    return pairRecords(
        lexware, local, [](const Customer &customer) { return customer.customerNumber.value_or(QString()); },
        [](const Customer &a, const Customer &b) { return a == b; });
}

QList<SyncWrapper<Invoice>> LexofficeInitialSyncBloc::pairInvoices(const QList<Invoice> &lexware,
                                                                   const QList<Invoice> &local)
{
    return pairRecords(
        lexware, local, [](const Invoice &invoice) { return invoice.invoiceNumber; },
        [](const Invoice &a, const Invoice &b) { return a.equals(b); });
}

void LexofficeInitialSyncBloc::add(const lexoffice_sync::LoadCustomers &)
{
    run(onLoadCustomers(), QStringLiteral("LoadCustomers"));
}

void LexofficeInitialSyncBloc::add(const lexoffice_sync::SyncCustomers &event)
{
    run(onSyncCustomers(event.shopNumber), QStringLiteral("SyncCustomers"));
}

void LexofficeInitialSyncBloc::add(const lexoffice_sync::LoadInvoices &)
{
    run(onLoadInvoices(), QStringLiteral("LoadInvoices"));
}

void LexofficeInitialSyncBloc::add(const lexoffice_sync::SyncInvoices &event)
{
    run(onSyncInvoices(event.shopNumber, event.overwriteIssued), QStringLiteral("SyncInvoices"));
}

void LexofficeInitialSyncBloc::add(const lexoffice_sync::ToggleConflictCustomers &)
{
    LexofficeInitialSyncState next = state();
    next.showConflictCustomers = !next.showConflictCustomers;
    next.message.reset();
    emitState(next);
}

void LexofficeInitialSyncBloc::add(const lexoffice_sync::ToggleConflictInvoices &)
{
    LexofficeInitialSyncState next = state();
    next.showConflictInvoices = !next.showConflictInvoices;
    next.message.reset();
    emitState(next);
}

void LexofficeInitialSyncBloc::add(const lexoffice_sync::ChangeSelection &event)
{
    LexofficeInitialSyncState next = state();
    next.message.reset();
    const auto flip = [&event](auto &rows) {
        for (auto &row : rows) {
            if (row.index == event.index) {
                row = row.copyWith(event.selected);
                return;
            }
        }
    };
    if (event.isCustomer)
        flip(next.customers);
    else
        flip(next.invoices);
    emitState(next);
}

LexofficeInitialSyncState LexofficeInitialSyncBloc::waiting(const QString &message) const
{
    LexofficeInitialSyncState next = state();
    next.status = LexofficeInitialSyncStatus::loading;
    next.message = message;
    return next;
}

LexofficeInitialSyncState LexofficeInitialSyncBloc::failed(const QString &message) const
{
    LexofficeInitialSyncState next = state();
    next.status = LexofficeInitialSyncStatus::failure;
    next.message = message;
    return next;
}

QCoro::Task<void> LexofficeInitialSyncBloc::onLoadCustomers()
{
    emitState(waiting(QStringLiteral("Kunden werden heruntergeladen") + syncMinutesLine));
    try {
        const auto [lexwareCount, lexware] = co_await guard(m_customers->listAllLexofficeCustomers());
        Q_UNUSED(lexwareCount)
        CustomerQueryOptions everything;
        everything.noQuery = true;
        const auto [localCount, local] = co_await guard(m_customers->queryCustomers(QString(), everything));
        Q_UNUSED(localCount)
        LexofficeInitialSyncState loaded = state();
        loaded.status = LexofficeInitialSyncStatus::loaded;
        loaded.customers = pairCustomers(lexware, local);
        loaded.message.reset();
        emitState(loaded);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Error listing all Customers in lex sync "), error);
        emitState(failed(QStringLiteral("Kunden konnten nicht geladen werden ") + text));
    }
}

QCoro::Task<void> LexofficeInitialSyncBloc::onLoadInvoices()
{
    emitState(waiting(QStringLiteral("Rechnungen werden heruntergeladen") + syncMinutesLine));
    try {
        const auto [lexwareCount, lexware] = co_await guard(m_invoices->listLexofficeInvoiceOverviews());
        Q_UNUSED(lexwareCount)
        // Every local invoice, page by page up to the count: an invoice beyond the first page must not
        // look new and be written a second time.
        QList<Invoice> local;
        qint64 total = 0;
        do {
            const int offset = int(local.size());
            const auto [count, page] = co_await guard(m_invoices->queryInvoices(QString(), std::nullopt, offset));
            total = count;
            local += page;
            if (page.isEmpty())
                break;
        } while (local.size() < total);
        LexofficeInitialSyncState loaded = state();
        loaded.status = LexofficeInitialSyncStatus::loaded;
        loaded.invoices = pairInvoices(lexware, local);
        loaded.message.reset();
        emitState(loaded);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Error listing all Invoices in lex sync "), error);
        emitState(failed(QStringLiteral("Rechnungen konnten nicht geladen werden ") + text));
    }
}

QCoro::Task<void> LexofficeInitialSyncBloc::onSyncCustomers(int shopNumber)
{
    emitState(waiting(QStringLiteral("Kunden werden vorbereitet")));
    UploadListItem item{QStringLiteral("Customer"), {}};
    try {
        for (const SyncWrapper<Customer> &row : state().customers) {
            if (syncTakesPart(row) && !row.localItem)
                item.records.push_back(row.lexwareItem.toEntity().toJson());
        }
        for (const SyncWrapper<Customer> &row : state().customers) {
            if (!syncTakesPart(row) || !row.localItem)
                continue;
            // The local number, notice and access code stay, also where they are empty.
            Customer merged = row.lexwareItem;
            merged.customerNumber = row.localItem->customerNumber;
            merged.notice = row.localItem->notice;
            merged.b2bCode = row.localItem->b2bCode;
            item.records.push_back(merged.toEntity().toJson());
        }
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Error generating Customers in lex sync "), error);
        emitState(failed(QStringLiteral("Kunden konnten nicht vorbereitet werden (") + text + u')'));
        co_return;
    }
    const SyncUpload upload{.records = QStringLiteral("Kunden"),
                            .logged = QStringLiteral("customers"),
                            .done = LexofficeInitialSyncStatus::successCustomer,
                            .clearSynced = [](LexofficeInitialSyncState &done) {
                                done.customers.clear();
                            }};
    co_await uploadSynced(std::move(item), shopNumber, upload);
}

QCoro::Task<void> LexofficeInitialSyncBloc::onSyncInvoices(int shopNumber, bool overwriteIssued)
{
    UploadListItem item{QStringLiteral("Invoice"), {}};
    try {
        for (const SyncWrapper<Invoice> &row : state().invoices) {
            if (syncTakesPart(row) && !row.localItem)
                item.records.push_back(row.lexwareItem.toEntity().toJson());
        }
        for (const SyncWrapper<Invoice> &row : state().invoices) {
            if (syncTakesPart(row) && row.localItem && (overwriteIssued || !isIssuedInvoice(*row.localItem)))
                item.records.push_back(row.lexwareItem.copyWith(row.localItem->invoiceNumber).toEntity().toJson());
        }
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Error preparing Invoices "), error);
        emitState(failed(QStringLiteral("Rechnungen konnten nicht vorbereitet werden (") + text + u')'));
        co_return;
    }
    const SyncUpload upload{.records = QStringLiteral("Rechnungen"),
                            .logged = QStringLiteral("invoices"),
                            .done = LexofficeInitialSyncStatus::successInvoice,
                            .clearSynced = [](LexofficeInitialSyncState &done) {
                                done.invoices.clear();
                            }};
    co_await uploadSynced(std::move(item), shopNumber, upload);
}

QCoro::Task<void> LexofficeInitialSyncBloc::uploadSynced(UploadListItem item, int shopNumber, SyncUpload upload)
{
    try {
        if (!item.records.empty()) {
            emitState(waiting(upload.records + QStringLiteral(" werden synchronisiert")));
            QByteArray bytes = generateBackupBytes({item}, shopNumber, m_clock());
            co_await guard(m_files->uploadBackup(std::move(bytes), false));
        }
        LexofficeInitialSyncState done = state();
        done.status = upload.done;
        upload.clearSynced(done);
        done.message.reset();
        emitState(done);
    } catch (const std::exception &error) {
        const QString text =
            logError(QStringLiteral("Error syncing ") + upload.logged + QStringLiteral(" from lexoffice "), error);
        emitState(failed(QStringLiteral("Fehler beim Synchronisieren der ") + upload.records + QStringLiteral(" (") +
                         text + u')'));
    }
}

} // namespace settings
