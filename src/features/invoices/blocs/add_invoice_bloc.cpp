#include "features/invoices/blocs/add_invoice_bloc.h"

#include <algorithm>
#include <stdexcept>

#include "core/bloc/paged_list.h"
#include "core/bloc/replace_if_given.h"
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

// What tells two invoices' lines apart for the worker: what each line sells and how many.
bool sameLines(QList<InvoicePosition> sent, QList<InvoicePosition> stored)
{
    if (sent.size() != stored.size())
        return false;
    sent = sortedByPositionIndex(std::move(sent));
    stored = sortedByPositionIndex(std::move(stored));
    for (qsizetype i = 0; i < sent.size(); ++i) {
        if (sent[i].name != stored[i].name || sent[i].partNumber != stored[i].partNumber ||
            sent[i].count != stored[i].count)
            return false;
    }
    return true;
}

// After a lost answer: is an invoice to this customer with these lines stored? The list is searched for
// the customer's number (and filtered by the first billed job); its first page and, when there are more,
// its last one are read, so that the newest invoice is among them whichever way the list is ordered. An
// invoice of the customer whose lines the list leaves out counts as found: the worker looks either way.
QCoro::Task<QString> findCreatedInvoice(std::shared_ptr<InvoiceRepository> invoices, Invoice sent)
{
    const std::optional<Customer> &customer = sent.customer;
    const QString customerNumber = customer ? customer->customerNumber.value_or(QString()) : QString();
    const std::optional<QString> jobNumber =
        sent.jobs.isEmpty() ? std::nullopt : std::optional<QString>(sent.jobs.first());
    std::pair<qint64, QList<Invoice>> page = co_await invoices->queryInvoices(customerNumber, jobNumber);
    QList<Invoice> read = page.second;
    const qint64 total = page.first;
    if (total > read.size()) {
        const int offset = int(std::max<qint64>(read.size(), total - listPageSize));
        page = co_await invoices->queryInvoices(customerNumber, jobNumber, offset);
        read += page.second;
    }
    QStringList numbers;
    for (const Invoice &stored : std::as_const(read)) {
        const QString storedCustomer =
            stored.customer ? stored.customer->customerNumber.value_or(QString()) : QString();
        const bool lines = stored.positions.isEmpty() || sameLines(sent.positions, stored.positions);
        if (storedCustomer == customerNumber && lines && !numbers.contains(stored.invoiceNumber))
            numbers << stored.invoiceNumber;
    }
    if (numbers.isEmpty())
        co_return QStringLiteral("Die Rechnung wurde nicht gespeichert; Sie können sie erneut speichern.");
    QString name = customer ? QString(customer->firstName + u' ' + customer->lastName).trimmed() : QString();
    if (name.isEmpty() && customer)
        name = customer->firm.value_or(customerNumber);
    co_return QStringLiteral("In der Rechnungsliste steht eine Rechnung an „%1“ mit der Rechnungsnummer %2: Bitte "
                             "prüfen Sie, ob es die eben gespeicherte Rechnung ist, bevor Sie erneut speichern.")
        .arg(name, numbers.join(QStringLiteral(", ")));
}

} // namespace

AddInvoiceBloc::AddInvoiceBloc(bool b2b, std::shared_ptr<CustomerRepository> customerRepository,
                               std::shared_ptr<InvoiceRepository> invoiceRepository,
                               std::shared_ptr<JobRepository> jobRepository,
                               std::shared_ptr<PartRepository> partRepository, std::shared_ptr<FileOpener> files,
                               Clock clock, QObject *parent)
    : EditorBloc(QStringLiteral("AddInvoiceBloc"), AddInvoiceState::inital(b2b, addInvoiceNow(clock)),
                 &AddInvoiceState::invoice,
                 {.create = {.logSentence = QStringLiteral("Fehler beim Erstellen einer Rechnung ")}},
                 {.findCreated =
                      [invoiceRepository](Invoice sent) {
                          return findCreatedInvoice(invoiceRepository, std::move(sent));
                      }},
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
    AddInvoiceState next = stateWithStatusAndOverride(state(), AddInvoiceStatus::loaded);
    next.customer = event.customer.applyTo(next.customer);
    // A chosen customer decides the flag; the event's own flag then does not count.
    if (event.customer.isGiven() && event.customer.value())
        next.b2b = event.customer.value()->isB2b();
    else
        replaceIfGiven(next.b2b, event.b2b);
    if (event.enableDeliveryDate == false)
        next.deliveryDate.reset();
    else
        next.deliveryDate = event.deliveryDate.applyTo(next.deliveryDate);
    replaceIfGiven(next.date, event.date);
    replaceIfGiven(next.enableDeliveryDate, event.enableDeliveryDate);
    emitState(std::move(next));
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
    emitPositions(AddInvoiceStatus::loaded, std::move(positions));
}

void AddInvoiceBloc::add(const RemovePosition &event)
{
    QList<InvoicePosition> positions = state().positions;
    if (event.index < 0 || event.index >= positions.size())
        return;
    positions.removeAt(event.index);
    emitPositions(state().status, std::move(positions));
}

void AddInvoiceBloc::add(const AddInvoice &event)
{
    // A stored invoice is never saved again; a second press while the first save runs is ignored, and
    // must leave the running save's options alone.
    if (state().invoice || !acceptsStep())
        return;
    m_saveOptions = event;
    // The invoice is made from the form when the save starts (prepareRecord).
    save(Invoice{}, true, QStringLiteral("AddInvoice"));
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
    emitStatus(AddInvoiceStatus::loaded);
}

void AddInvoiceBloc::emitPositions(AddInvoiceStatus status, QList<InvoicePosition> positions)
{
    AddInvoiceState next = stateWithStatusAndOverride(state(), status);
    next.positions = sortedByPositionIndex(std::move(positions));
    emitState(std::move(next));
}

void AddInvoiceBloc::emitStored(Invoice stored)
{
    AddInvoiceState saved = stateWithStatusAndOverride(state(), AddInvoiceStatus::saved);
    saved.invoice = std::move(stored);
    emitState(std::move(saved));
}

QCoro::Task<void> AddInvoiceBloc::onLoad(LoadInvoiceById event)
{
    emitStatus(AddInvoiceStatus::loading);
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
            AddInvoiceState given = stateWithStatusAndOverride(state(), AddInvoiceStatus::loaded);
            given.positions = *event.invoicePositions;
            given.initialPayments = event.invoicePayments.value_or(QList<InvoicePayment>());
            given.customer = event.customer;
            replaceIfGiven(given.jobNumbers, event.jobNumbers);
            emitState(std::move(given));
            co_return;
        }
        emitStatus(AddInvoiceStatus::loaded);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Error loading invoice "), error);
        emitStatus(AddInvoiceStatus::error, QStringLiteral("Fehler beim Laden der Rechnung ") + text, true);
    }
}

QCoro::Task<void> AddInvoiceBloc::onReloadCustomer(ReloadCustomer event)
{
    emitStatus(AddInvoiceStatus::loading);
    try {
        auto request = m_customerRepository->getCustomerByNumber(event.customerNumber);
        const Customer customer = co_await guard(std::move(request));
        AddInvoiceState reloaded = stateWithStatusAndOverride(state(), AddInvoiceStatus::loaded);
        reloaded.customer = customer;
        emitState(std::move(reloaded));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Neuladen eines Rechnungskunden "), error);
        emitStatus(AddInvoiceStatus::error, QStringLiteral("Fehler beim Neuladen des Rechnungskunden ") + text, true);
    }
}

QCoro::Task<Invoice> AddInvoiceBloc::prepareRecord(Invoice, bool)
{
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
    data.payments = m_saveOptions.lexwareConnected ? QList<InvoicePayment>() : current.initialPayments;
    data.jobs = current.jobNumbers;
    co_return Invoice(data);
}

QCoro::Task<Invoice> AddInvoiceBloc::createRecord(Invoice invoice)
{
    return m_invoiceRepository->createInvoice(std::move(invoice), m_saveOptions.draft);
}

AddInvoiceState AddInvoiceBloc::savedState(const Invoice &sent, const Invoice &stored, bool created) const
{
    AddInvoiceState saved = EditorBloc::savedState(sent, stored, created);
    saved.initialPayments.clear();
    return saved;
}

QCoro::Task<void> AddInvoiceBloc::afterSaved(bool created)
{
    // The backend mails a newly created invoice to a customer with an e-mail address by itself. The
    // worker is told, or would send the same invoice again by hand.
    const std::optional<Invoice> &stored = state().invoice;
    if (created && stored && stored->customer && !stored->customer->email.isEmpty())
        emitStatus(AddInvoiceStatus::send);
    co_return;
}

QCoro::Task<void> AddInvoiceBloc::onSendInvoiceEmail()
{
    emitStatus(AddInvoiceStatus::loading);
    const AddInvoiceState &current = state();
    const bool sendable = current.invoice && current.customer && !current.customer->email.isEmpty() &&
                          current.invoice->status != Invoice::draftStatus;
    if (!sendable) {
        emitStatus(AddInvoiceStatus::loaded);
        co_return;
    }
    try {
        const Invoice invoice = *current.invoice;
        auto request = m_invoiceRepository->sendNotification(invoice);
        co_await guard(std::move(request));
        emitStatus(AddInvoiceStatus::send);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Versenden der Rechnung per E-Mail "), error);
        emitStatus(AddInvoiceStatus::error, QStringLiteral("Fehler beim Versenden der Rechnung ") + text, true);
    }
}

QCoro::Task<void> AddInvoiceBloc::onPayments(QList<AddInvoicePayment> payments)
{
    emitStatus(AddInvoiceStatus::loading);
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
        emitStored(*updated);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Speichern einer Zahlung "), error);
        emitStatus(AddInvoiceStatus::error, QStringLiteral("Fehler beim Speichern der Zahlung (") + text + u')', true);
    }
}

QCoro::Task<void> AddInvoiceBloc::onStorno()
{
    emitStatus(AddInvoiceStatus::loading);
    try {
        if (!state().invoice)
            throw std::runtime_error("Die Rechnung ist noch nicht gespeichert");
        const QString number = state().invoice->invoiceNumber;
        auto request = m_invoiceRepository->stornoInvoice(number);
        const Invoice cancelled = co_await guard(std::move(request));
        emitStored(cancelled);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Stornieren der Rechnung "), error);
        emitStatus(AddInvoiceStatus::error, QStringLiteral("Fehler beim Stornieren der Rechnung (") + text + u')',
                   true);
    }
}

QCoro::Task<void> AddInvoiceBloc::onPdf(GenerateInvoicePdf event)
{
    emitStatus(AddInvoiceStatus::loading);
    try {
        if (!state().invoice)
            throw std::runtime_error("Die Rechnung ist noch nicht gespeichert");
        const QString number = state().invoice->invoiceNumber;
        auto request = m_invoiceRepository->getInvoicePdf(number, event.bg);
        const QString file = co_await guard(std::move(request));
        if (!file.isEmpty() && m_files)
            openFile(file, *m_files);
        emitStatus(AddInvoiceStatus::loaded);
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Erstellen der Rechnungs PDF "), error);
        emitStatus(AddInvoiceStatus::error,
                   documentFailureText(QStringLiteral("Fehler beim Erstellen der PDF"), error, text), true);
    }
}

QCoro::Task<void> AddInvoiceBloc::onOpenInLexoffice(QString lexwareInvoiceId)
{
    auto request = m_invoiceRepository->openInvoiceInLexoffice(lexwareInvoiceId);
    co_await guard(std::move(request));
}

} // namespace invoices
