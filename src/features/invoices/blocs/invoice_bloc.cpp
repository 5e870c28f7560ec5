#include "features/invoices/blocs/invoice_bloc.h"

#include <functional>
#include <stdexcept>

#include <QDate>

#include "core/utils/file_helpers.h"
#include "core/utils/file_opener.h"
#include "customer_repository/customer_repository.h"
#include "invoice_repository/invoice_repository.h"
#include "statistics_repository/statistics_repository.h"

namespace invoices {

InvoiceBloc::InvoiceBloc(std::shared_ptr<CustomerRepository> customerRepository,
                         std::shared_ptr<InvoiceRepository> invoiceRepository,
                         std::shared_ptr<JobRepository> jobRepository, std::shared_ptr<FileOpener> files,
                         std::shared_ptr<StatisticsRepository> statistics, QObject *parent)
    : PagedListBloc<InvoiceState>(QStringLiteral("InvoiceBloc"), InvoiceState{}, parent)
    , m_customerRepository(std::move(customerRepository))
    , m_invoiceRepository(std::move(invoiceRepository))
    , m_jobRepository(std::move(jobRepository))
    , m_files(std::move(files))
    , m_statistics(std::move(statistics))
{
}

void InvoiceBloc::add(const InvoiceSubscribe &)
{
    reloadOnTopic(m_invoiceRepository->invoice(), [this] { return onChanged(); });
    run(onFigures(), QStringLiteral("LoadInvoiceFigures"));
}

void InvoiceBloc::add(const LoadInvoice &event)
{
    run(onLoad(event), QStringLiteral("LoadInvoice"));
}

void InvoiceBloc::add(const InvoiceLoadCustomerDialog &event)
{
    run(onCustomerDialog(event), QStringLiteral("InvoiceLoadCustomerDialog"));
}

void InvoiceBloc::add(const PrintInvoices &event)
{
    run(onPrint(event), QStringLiteral("PrintInvoices"));
}

void InvoiceBloc::onClose()
{
    stopTopic(m_invoiceRepository);
}

QCoro::Task<void> InvoiceBloc::onLoad(LoadInvoice event)
{
    const std::function fetch = [repository = m_invoiceRepository](QString search, int offset) {
        return repository->queryInvoices(std::move(search), std::nullopt, offset);
    };
    // The page's records stay while the next one loads and after a failure.
    ListLoadRules<InvoiceState> rules{.failureSentence = QStringLiteral("Fehler beim Laden der Rechnungen "),
                                      .kept = KeptListQuery::searched,
                                      .base = ListLoadBase::current,
                                      .keep = [](InvoiceState &next) {
                                          next.customerDialogData = std::nullopt;
                                      }};
    co_await loadPage(event.offset, event.query, fetch, std::move(rules));
}

QCoro::Task<void> InvoiceBloc::onChanged()
{
    LoadInvoice again{.offset = state().offset, .query = state().query};
    co_await onLoad(std::move(again));
    co_await onFigures();
}

QCoro::Task<void> InvoiceBloc::onFigures()
{
    if (!m_statistics)
        co_return;
    const quint64 ticket = m_latestFigures.start();
    try {
        // The current year, whatever year the dashboard shows: "this month" is a month of this year.
        auto request = m_statistics->loadStatisticDocument(QDate::currentDate().year());
        const StatisticDocument figures = co_await guard(std::move(request));
        if (!m_latestFigures.isLatest(ticket))
            co_return;
        // A customer dialog the page opened already is not asked for again.
        const InvoiceStatus status =
            state().status == InvoiceStatus::openCustomerDialog ? InvoiceStatus::loaded : state().status;
        InvoiceState next = state().copyWith(status);
        next.figures = figures;
        emitState(std::move(next));
    } catch (const std::exception &error) {
        // The figures shown so far stay; the list itself is not affected.
        logError(QStringLiteral("Fehler beim Laden der Rechnungskennzahlen "), error);
    }
}

QCoro::Task<void> InvoiceBloc::onCustomerDialog(InvoiceLoadCustomerDialog event)
{
    emitState(state().copyWith(InvoiceStatus::loading));
    try {
        auto request = m_customerRepository->getCustomerByNumber(event.customerNumber);
        const Customer customer = co_await guard(std::move(request));
        InvoiceState opening = state().copyWith(InvoiceStatus::openCustomerDialog);
        opening.customerDialogData = customer;
        emitState(std::move(opening));
    } catch (const std::exception &error) {
        const QString text =
            logError(QStringLiteral("Fehler beim Laden eines Kunden in der Rechnungs Übersicht "), error);
        emitState(state().copyWith(InvoiceStatus::error, text));
    }
}

QCoro::Task<void> InvoiceBloc::onPrint(PrintInvoices event)
{
    emitState(state().copyWith(InvoiceStatus::loading));
    try {
        // The range dialog refuses such a range already; a range backwards would print nothing.
        if (event.start > event.end)
            throw std::runtime_error("Der Beginn des Zeitraums liegt nach seinem Ende");
        if (event.csv) {
            auto request = m_invoiceRepository->downloadCsv(event.start, event.end);
            co_await guard(std::move(request));
        } else {
            auto request = m_invoiceRepository->getInvoicesPdf(event.start, event.end, event.letterhead);
            const QString file = co_await guard(std::move(request));
            if (file.isEmpty()) {
                emitState(state().copyWith(InvoiceStatus::error,
                                           QStringLiteral("Fehler beim Erstellen der PDF (Datei ist leer)")));
                co_return;
            }
            if (m_files)
                openFile(file, *m_files);
        }
        emitState(state().copyWith(InvoiceStatus::loaded));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Erstellen der Rechnungs PDF "), error);
        emitState(state().copyWith(InvoiceStatus::error,
                                   documentFailureText(QStringLiteral("Fehler beim Erstellen der PDF"), error, text)));
    }
}

} // namespace invoices
