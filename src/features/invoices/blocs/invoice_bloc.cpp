#include "features/invoices/blocs/invoice_bloc.h"

#include <stdexcept>

#include "core/topics/topic_stream.h"
#include "core/utils/file_helpers.h"
#include "core/utils/file_opener.h"
#include "customer_repository/customer_repository.h"
#include "invoice_repository/invoice_repository.h"

namespace invoices {

namespace {

QCoro::Task<void> cancelInvoiceTopic(std::shared_ptr<InvoiceRepository> repository)
{
    co_await repository->cancelSubscription();
}

} // namespace

InvoiceBloc::InvoiceBloc(std::shared_ptr<CustomerRepository> customerRepository,
                         std::shared_ptr<InvoiceRepository> invoiceRepository,
                         std::shared_ptr<JobRepository> jobRepository, std::shared_ptr<FileOpener> files,
                         QObject *parent)
    : Bloc<InvoiceState>(QStringLiteral("InvoiceBloc"), InvoiceState{}, parent)
    , m_customerRepository(std::move(customerRepository))
    , m_invoiceRepository(std::move(invoiceRepository))
    , m_jobRepository(std::move(jobRepository))
    , m_files(std::move(files))
{
}

InvoiceBloc::~InvoiceBloc()
{
    disconnect(m_listener);
}

void InvoiceBloc::add(const InvoiceSubscribe &)
{
    disconnect(m_listener);
    m_listener = connect(m_invoiceRepository->invoice(), &TopicStream::message, this, &InvoiceBloc::onMessage);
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

void InvoiceBloc::onMessage(const TopicMessage &)
{
    if (isClosed())
        return;
    add(LoadInvoice{.offset = state().offset, .query = state().query});
}

void InvoiceBloc::onClose()
{
    disconnect(m_listener);
    run(cancelInvoiceTopic(m_invoiceRepository), QStringLiteral("close"));
}

QCoro::Task<void> InvoiceBloc::onLoad(LoadInvoice event)
{
    const quint64 ticket = m_latestLoad.start();
    const QString search = event.query.value_or(state().query.value_or(QString()));
    emitState(state().copyWith(InvoiceStatus::loading));
    const int offset = clampListOffset(event.offset, state().totalDocumentCount);
    try {
        auto request = m_invoiceRepository->queryInvoices(search, std::nullopt, offset);
        const auto [total, invoices] = co_await guard(std::move(request));
        if (!m_latestLoad.isLatest(ticket))
            co_return;
        emitState(state().copyWith(
            InvoiceStatus::loaded,
            {.data = invoices, .totalDocumentCount = static_cast<int>(total), .offset = offset, .query = search}));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden der Rechnungen "), error);
        if (!m_latestLoad.isLatest(ticket))
            co_return;
        emitState(state().copyWith(InvoiceStatus::error, {.message = text}));
    }
}

QCoro::Task<void> InvoiceBloc::onCustomerDialog(InvoiceLoadCustomerDialog event)
{
    emitState(state().copyWith(InvoiceStatus::loading));
    try {
        auto request = m_customerRepository->getCustomerByNumber(event.customerNumber);
        const Customer customer = co_await guard(std::move(request));
        emitState(state().copyWith(InvoiceStatus::openCustomerDialog, {.customerDialogData = customer}));
    } catch (const std::exception &error) {
        const QString text =
            logError(QStringLiteral("Fehler beim Laden eines Kunden in der Rechnungs Übersicht "), error);
        emitState(state().copyWith(InvoiceStatus::error, {.message = text}));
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
                emitState(
                    state().copyWith(InvoiceStatus::error,
                                     {.message = QStringLiteral("Fehler beim Erstellen der PDF (Datei ist leer)")}));
                co_return;
            }
            if (m_files)
                openFile(file, *m_files);
        }
        emitState(state().copyWith(InvoiceStatus::loaded));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Erstellen der Rechnungs PDF "), error);
        emitState(state().copyWith(InvoiceStatus::error,
                                   {.message = QStringLiteral("Fehler beim Erstellen der PDF (") + text + u')'}));
    }
}

} // namespace invoices
