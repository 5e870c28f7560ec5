#include "features/invoices/blocs/add_invoice_bloc.h"

#include <algorithm>
#include <stdexcept>

#include "core/utils/file_helpers.h"
#include "core/utils/file_opener.h"
#include "customer_repository/customer_repository.h"
#include "invoice_repository/invoice_repository.h"

namespace invoices {

using namespace add_invoice;

namespace {

QList<InvoicePosition> sortedByPositionIndex(QList<InvoicePosition> positions)
{
    std::stable_sort(positions.begin(), positions.end(), [](const InvoicePosition &a, const InvoicePosition &b) {
        return a.invoicePositionIndex < b.invoicePositionIndex;
    });
    return positions;
}

QDateTime addInvoiceNow(const AddInvoiceBloc::Clock &clock)
{
    return clock ? clock() : QDateTime::currentDateTime();
}

} // namespace

AddInvoiceBloc::AddInvoiceBloc(bool b2b, std::shared_ptr<CustomerRepository> customerRepository,
                               std::shared_ptr<InvoiceRepository> invoiceRepository,
                               std::shared_ptr<JobRepository> jobRepository,
                               std::shared_ptr<PartRepository> partRepository, std::shared_ptr<FileOpener> files,
                               Clock clock, QObject *parent)
    : Bloc<AddInvoiceState>(QStringLiteral("AddInvoiceBloc"), AddInvoiceState::inital(b2b, addInvoiceNow(clock)),
                            parent)
    , m_customerRepository(std::move(customerRepository))
    , m_invoiceRepository(std::move(invoiceRepository))
    , m_jobRepository(std::move(jobRepository))
    , m_partRepository(std::move(partRepository))
    , m_files(std::move(files))
    , m_clock(std::move(clock))
{
}

AddInvoiceBloc::~AddInvoiceBloc() = default;

QDateTime AddInvoiceBloc::now() const
{
    return addInvoiceNow(m_clock);
}

void AddInvoiceBloc::add(const LoadInvoiceById &event)
{
    run(onLoad(event), QStringLiteral("LoadInvoiceById"));
}

void AddInvoiceBloc::add(const ChangeData &event)
{
    AddInvoiceChanges changes{.status = AddInvoiceStatus::loaded, .customer = event.customer};
    // A chosen customer decides the flag; the event's own flag then does not count.
    if (event.customer.isGiven() && event.customer.value())
        changes.b2b = event.customer.value()->isB2b();
    else
        changes.b2b = event.b2b;
    if (event.enableDeliveryDate == false)
        changes.deliveryDate = cleared;
    else
        changes.deliveryDate = event.deliveryDate;
    changes.date = event.date;
    changes.enableDeliveryDate = event.enableDeliveryDate;
    emitChanges(changes);
}

void AddInvoiceBloc::add(const ReloadCustomer &event)
{
    run(onReloadCustomer(event), QStringLiteral("ReloadCustomer"));
}

void AddInvoiceBloc::add(const EditPosition &event)
{
    QList<InvoicePosition> positions = state().positions;
    if (!event.index)
        positions.append(event.position);
    else if (*event.index >= 0 && *event.index < positions.size())
        positions[*event.index] = event.position;
    else
        return;
    emitChanges({.status = AddInvoiceStatus::loaded, .positions = sortedByPositionIndex(positions)});
}

void AddInvoiceBloc::add(const RemovePosition &event)
{
    QList<InvoicePosition> positions = state().positions;
    if (event.index < 0 || event.index >= positions.size())
        return;
    positions.removeAt(event.index);
    emitChanges({.positions = sortedByPositionIndex(positions)});
}

void AddInvoiceBloc::add(const AddInvoice &event)
{
    // A second press while the first save runs would create the invoice twice.
    if (m_saving || state().invoice)
        return;
    run(onAddInvoice(event), QStringLiteral("AddInvoice"));
}

void AddInvoiceBloc::add(const SendInvoiceEmail &)
{
    run(onSendInvoiceEmail(), QStringLiteral("SendInvoiceEmail"));
}

void AddInvoiceBloc::add(const AddInvoicePayment &event)
{
    run(onPayments({event}), QStringLiteral("AddInvoicePayment"));
}

void AddInvoiceBloc::add(const AddInvoicePayments &event)
{
    if (event.payments.isEmpty())
        return;
    run(onPayments(event.payments), QStringLiteral("AddInvoicePayments"));
}

void AddInvoiceBloc::add(const StornoInvoice &)
{
    run(onStorno(), QStringLiteral("StornoInvoice"));
}

void AddInvoiceBloc::add(const GenerateInvoicePdf &event)
{
    run(onPdf(event), QStringLiteral("GenerateInvoicePdf"));
}

void AddInvoiceBloc::add(const OpenInvoiceInLexoffice &)
{
    const std::optional<Invoice> &invoice = state().invoice;
    if (invoice && invoice->lexwareInvoiceId)
        run(onOpenInLexoffice(*invoice->lexwareInvoiceId), QStringLiteral("OpenInvoiceInLexoffice"));
    emitChanges({.status = AddInvoiceStatus::loaded});
}

QCoro::Task<void> AddInvoiceBloc::onLoad(LoadInvoiceById event)
{
    emitChanges({.status = AddInvoiceStatus::loading});
    try {
        if (event.invoice || event.invoiceId) {
            const QString number = event.invoice ? event.invoice->invoiceNumber : *event.invoiceId;
            auto request = m_invoiceRepository->getInvoiceByNumber(number);

            const Invoice stored = co_await guard(std::move(request));
            AddInvoiceState loaded = AddInvoiceState::inital(stored, now(), state().controllers);
            loaded.status = AddInvoiceStatus::loaded;
            emitState(loaded);
            co_return;
        }
        if (event.invoicePositions) {
            const AddInvoiceControllers &controllers = state().controllers;
            controllers.customer->setText(event.customer ? event.customer->toString() : QString());
            controllers.footer->setText(event.invoiceText.value_or(QString()));
            AddInvoiceChanges changes{.status = AddInvoiceStatus::loaded,
                                      .positions = *event.invoicePositions,
                                      .initialPayments = event.invoicePayments.value_or(QList<InvoicePayment>())};
            changes.customer = event.customer;
            changes.jobNumbers = event.jobNumbers;
            emitChanges(changes);
            co_return;
        }
        emitChanges({.status = AddInvoiceStatus::loaded});
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Error loading invoice "), error);
        emitChanges({.status = AddInvoiceStatus::error,
                     .message = QStringLiteral("Fehler beim Laden der Rechnung ") + text,
                     .messageOverride = true});
    }
}

QCoro::Task<void> AddInvoiceBloc::onReloadCustomer(ReloadCustomer event)
{
    emitChanges({.status = AddInvoiceStatus::loading});
    try {
        auto request = m_customerRepository->getCustomerByNumber(event.customerNumber);
        const Customer customer = co_await guard(std::move(request));
        emitChanges({.status = AddInvoiceStatus::loaded, .customer = customer});
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Neuladen eines Rechnungskunden "), error);
        emitChanges({.status = AddInvoiceStatus::error,
                     .message = QStringLiteral("Fehler beim Neuladen des Rechnungskunden ") + text,
                     .messageOverride = true});
    }
}

QCoro::Task<void> AddInvoiceBloc::onAddInvoice(AddInvoice event)
{
    m_saving = true;
    emitChanges({.status = AddInvoiceStatus::loading});
    try {
        const AddInvoiceState &current = state();
        if (!current.customer)
            throw std::runtime_error("Es muss ein Kunde ausgewählt werden");
        InvoiceData data;
        data.date = current.date;
        data.deliveryDate = current.enableDeliveryDate ? current.deliveryDate : std::nullopt;
        data.customer = current.customer;
        data.vatId = current.controllers.vatId->text();
        data.header = current.controllers.header->text();
        data.footer = current.controllers.footer->text();
        data.positions = current.positions;
        data.b2b = current.b2b;
        data.status = Invoice::openStatus;
        data.payments = event.lexwareConnected ? QList<InvoicePayment>() : current.initialPayments;
        data.jobs = current.jobNumbers;
        const Invoice record(data);
        auto request = m_invoiceRepository->createInvoice(record, event.draft);
        const Invoice created = co_await guard(std::move(request));
        m_saving = false;
        emitChanges(
            {.status = AddInvoiceStatus::saved, .invoice = created, .initialPayments = QList<InvoicePayment>()});
        // The backend mails a new invoice to a customer with an address, but never a draft.
        const bool draft = event.draft || created.status == Invoice::draftStatus;
        if (!draft && created.customer && !created.customer->email.isEmpty())
            emitChanges({.status = AddInvoiceStatus::send});
    } catch (const std::exception &error) {
        m_saving = false;
        const QString text = logError(QStringLiteral("Fehler beim Erstellen einer Rechnung "), error);
        emitChanges({.status = AddInvoiceStatus::error, .message = text, .messageOverride = false});
    }
}

QCoro::Task<void> AddInvoiceBloc::onSendInvoiceEmail()
{
    emitChanges({.status = AddInvoiceStatus::loading});
    const AddInvoiceState &current = state();
    const bool sendable = current.invoice && current.customer && !current.customer->email.isEmpty() &&
                          current.invoice->status != Invoice::draftStatus;
    if (!sendable) {
        emitChanges({.status = AddInvoiceStatus::loaded});
        co_return;
    }
    try {
        const Invoice invoice = *current.invoice;
        auto request = m_invoiceRepository->sendNotification(invoice);
        co_await guard(std::move(request));
        emitChanges({.status = AddInvoiceStatus::send});
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Versenden der Rechnung per E-Mail "), error);
        emitChanges({.status = AddInvoiceStatus::error,
                     .message = QStringLiteral("Fehler beim Versenden der Rechnung ") + text,
                     .messageOverride = true});
    }
}

QCoro::Task<void> AddInvoiceBloc::onPayments(QList<AddInvoicePayment> payments)
{
    emitChanges({.status = AddInvoiceStatus::loading});
    try {
        if (!state().invoice)
            throw std::runtime_error("Die Rechnung ist noch nicht gespeichert");
        const QString number = state().invoice->invoiceNumber;
        std::optional<Invoice> updated;
        for (const AddInvoicePayment &payment : payments) {
            const InvoicePayment made = payment.payment;
            auto request = m_invoiceRepository->addInvoicePayment(number, made, payment.close);
            updated = co_await guard(std::move(request));
        }
        emitChanges({.status = AddInvoiceStatus::saved, .invoice = *updated});
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Speichern einer Zahlung "), error);
        emitChanges({.status = AddInvoiceStatus::error,
                     .message = QStringLiteral("Fehler beim Speichern der Zahlung (") + text + u')',
                     .messageOverride = true});
    }
}

QCoro::Task<void> AddInvoiceBloc::onStorno()
{
    emitChanges({.status = AddInvoiceStatus::loading});
    try {
        if (!state().invoice)
            throw std::runtime_error("Die Rechnung ist noch nicht gespeichert");
        const QString number = state().invoice->invoiceNumber;
        auto request = m_invoiceRepository->stornoInvoice(number);
        const Invoice cancelled = co_await guard(std::move(request));
        emitChanges({.status = AddInvoiceStatus::saved, .invoice = cancelled});
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Stornieren der Rechnung "), error);
        emitChanges({.status = AddInvoiceStatus::error,
                     .message = QStringLiteral("Fehler beim Stornieren der Rechnung (") + text + u')',
                     .messageOverride = true});
    }
}

QCoro::Task<void> AddInvoiceBloc::onPdf(GenerateInvoicePdf event)
{
    emitChanges({.status = AddInvoiceStatus::loading});
    try {
        if (!state().invoice)
            throw std::runtime_error("Die Rechnung ist noch nicht gespeichert");
        const QString number = state().invoice->invoiceNumber;
        auto request = m_invoiceRepository->getInvoicePdf(number, event.bg);
        const QString file = co_await guard(std::move(request));
        if (!file.isEmpty() && m_files)
            openFile(file, *m_files);
        emitChanges({.status = AddInvoiceStatus::loaded});
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Erstellen der Rechnungs PDF "), error);
        emitChanges({.status = AddInvoiceStatus::error,
                     .message = QStringLiteral("Fehler beim Erstellen der PDF (") + text + u')',
                     .messageOverride = true});
    }
}

QCoro::Task<void> AddInvoiceBloc::onOpenInLexoffice(QString lexwareInvoiceId)
{
    auto request = m_invoiceRepository->openInvoiceInLexoffice(lexwareInvoiceId);
    co_await guard(std::move(request));
}

} // namespace invoices
