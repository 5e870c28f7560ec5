#include "features/customers/blocs/add_customer_bloc.h"

#include <chrono>

#include <QCoro/QCoroTimer>
#include <QVariant>

#include "core/bloc/paged_list.h"
#include "core/local_cache.h"
#include "core/utils/shown_error.h"
#include "customer_repository/customer_repository.h"
#include "job_repository/job_repository.h"

namespace customers {

namespace {

// After a lost answer: is a customer with the typed name and contact data stored? The search is by
// name; what else was typed must match too. Only a page of matches is read: a name stored more often than
// that is rare, and the worker is told to look either way.
QCoro::Task<QString> findCreatedCustomer(std::shared_ptr<CustomerRepository> customers, Customer sent)
{
    const QString name = QString(sent.firstName + u' ' + sent.lastName).trimmed();
    const QString shown = name.isEmpty() ? sent.firm.value_or(sent.email) : name;
    // One field's text: a search need not find words spread over several fields.
    const QString searched = !sent.lastName.isEmpty()    ? sent.lastName
                             : !sent.firstName.isEmpty() ? sent.firstName
                                                         : shown;
    const std::pair<qint64, QList<Customer>> page = co_await customers->queryCustomers(searched);
    QStringList numbers;
    for (const Customer &stored : page.second) {
        if (stored.firstName == sent.firstName && stored.lastName == sent.lastName &&
            stored.firm.value_or(QString()) == sent.firm.value_or(QString()) && stored.email == sent.email &&
            stored.mobile == sent.mobile && stored.telephone == sent.telephone)
            numbers << stored.customerNumber.value_or(QString());
    }
    if (numbers.isEmpty())
        co_return QStringLiteral("Der Kunde wurde nicht gespeichert; Sie können ihn erneut speichern.");
    co_return QStringLiteral("In der Kundenliste steht „%1“ mit der Kundennummer %2: Bitte prüfen Sie, ob es der "
                             "eben gespeicherte Kunde ist, bevor Sie erneut speichern.")
        .arg(shown, numbers.join(QStringLiteral(", ")));
}

} // namespace

using namespace add_customer;

AddCustomerBloc::AddCustomerBloc(std::shared_ptr<CustomerRepository> customerRepository,
                                 std::shared_ptr<JobRepository> jobRepository, std::optional<Customer> customer,
                                 bool kiosk, Language language, QObject *parent)
    : EditorBloc(QStringLiteral("AddCustomerBloc"), AddCustomerState::initial(customer, kiosk, language),
                 &AddCustomerState::customer,
                 {.create = {.logSentence = QStringLiteral("Fehler beim Erstellen eines Kunden ")},
                  .update = {.logSentence = QStringLiteral("Fehler beim Bearbeiten eines Kunden ")},
                  .remove = {.logSentence = QStringLiteral("Fehler beim Löschen eines Kunden ")}},
                 {.create = callOf(customerRepository, &CustomerRepository::createCustomer),
                  .update = callOf(customerRepository, &CustomerRepository::updateCustomer),
                  .remove = callOf(customerRepository, &CustomerRepository::deleteCustomer),
                  .findCreated =
                      [customerRepository](Customer sent) {
                          return findCreatedCustomer(customerRepository, std::move(sent));
                      }},
                 parent)
    , m_customerRepository(std::move(customerRepository))
    , m_jobRepository(std::move(jobRepository))
{
}

int AddCustomerBloc::boundHistoryOffset(int offset, int documentCount)
{
    if (offset < 0)
        return 0;
    if (offset > documentCount && offset >= listPageSize)
        return offset - listPageSize;
    return offset;
}

void AddCustomerBloc::fail(const QString &logSentence, const std::exception &error, std::optional<QString> shown)
{
    const QString text = logError(logSentence, error);
    if (shown)
        emitState(state().copyWith(AddCustomerStatus::error, {.message = *shown, .messageOverride = true}));
    else
        emitState(state().copyWith(AddCustomerStatus::error, {.message = text}));
}

void AddCustomerBloc::add(const InitializeCustomer &) {}

void AddCustomerBloc::add(const AddCustomer &event)
{
    startSave(event.customer, true, event.withJob, QStringLiteral("AddCustomer"));
}

void AddCustomerBloc::add(const EditCustomer &event)
{
    startSave(event.customer, false, event.withJob, QStringLiteral("EditCustomer"));
}

void AddCustomerBloc::startSave(Customer customer, bool create, bool withJob, const QString &event)
{
    // An ignored save must leave the running one's choice alone.
    if (!acceptsStep())
        return;
    m_withJob = withJob;
    save(std::move(customer), create, event);
}

void AddCustomerBloc::add(const DeleteCustomer &event)
{
    remove(event.customer, QStringLiteral("DeleteCustomer"));
}

void AddCustomerBloc::add(const ChangeCategory &event)
{
    emitState(state().copyWith(AddCustomerStatus::loaded, {.category = event.category}));
}

void AddCustomerBloc::add(const LoadCustomerJobHistory &event)
{
    run(onLoadHistory(event), QStringLiteral("LoadCustomerJobHistory"));
}

void AddCustomerBloc::add(const ToggleCustomerJobHistory &)
{
    const bool expanded = !state().showHistory;
    emitState(state().copyWith(AddCustomerStatus::loaded, {.showHistory = expanded}));
    // A page already held is shown again without asking the backend.
    if (expanded && !state().customerJobHistory)
        add(LoadCustomerJobHistory{0});
}

void AddCustomerBloc::add(const OpenCustomerInLexoffice &)
{
    run(onOpenInLexoffice(), QStringLiteral("OpenCustomerInLexoffice"));
}

void AddCustomerBloc::add(const SendWelcomeEmail &)
{
    run(onSendWelcomeEmail(), QStringLiteral("SendWelcomeEmail"));
}

void AddCustomerBloc::add(const RegisterB2BCustomer &event)
{
    if (std::optional<SingleRun::Run> saving = tryStartStep())
        run(onRegisterB2B(event, std::move(*saving)), QStringLiteral("RegisterB2BCustomer"));
}

void AddCustomerBloc::add(const GetLexofficeCustomer &event)
{
    run(onGetLexofficeCustomer(event), QStringLiteral("GetLexofficeCustomer"));
}

void AddCustomerBloc::add(const ToggleParentCustomer &event)
{
    QList<Customer> parents = state().parents;
    const qsizetype at = parents.indexOf(event.customer);
    if (at >= 0) {
        parents.removeAt(at);
    } else {
        // A supplier cannot be a parent customer, and a customer is never its own parent.
        if (event.customer.category == Customer::supplierCategory)
            return;
        const std::optional<Customer> &own = state().customer;
        if (own && own->customerNumber && event.customer.customerNumber == own->customerNumber)
            return;
        parents.append(event.customer);
    }
    emitState(state().copyWith(AddCustomerStatus::loaded, {.parents = parents}));
}

void AddCustomerBloc::recordCreated(const Customer &customer)
{
    cache().insert(createdCustomerCacheKey, QVariant::fromValue(customer));
}

AddCustomerStatus AddCustomerBloc::savedStatus() const
{
    return m_withJob ? AddCustomerStatus::savedCreate : AddCustomerStatus::saved;
}

AddCustomerState AddCustomerBloc::savedState(const Customer &, const Customer &stored, bool created) const
{
    if (created)
        return state().copyWith(savedStatus(), {.customer = stored});
    // The form takes its values from the stored customer first.
    return state().copyWith(AddCustomerStatus::initial,
                            {.customer = stored, .lexofficeCustomer = std::optional<Customer>{}});
}

QCoro::Task<void> AddCustomerBloc::afterSaved(bool created)
{
    if (created)
        co_return;
    co_await guard(QCoro::sleepFor(std::chrono::milliseconds(100)));
    emitState(state().copyWith(savedStatus()));
}

QCoro::Task<void> AddCustomerBloc::onLoadHistory(LoadCustomerJobHistory event)
{
    const quint64 ticket = ++m_historyRequest;
    emitState(state().copyWith(AddCustomerStatus::loading));
    const std::optional<Customer> customer = state().customer;
    if (!customer) {
        emitState(state().copyWith(AddCustomerStatus::loaded));
        co_return;
    }
    const int offset = boundHistoryOffset(event.offset, state().documentCount);
    try {
        JobQueryOptions options;
        options.offset = offset;
        options.customerNumbers = QStringList{customer->customerNumber.value_or(QString())};
        // Named arguments throughout: GCC 12 destroys temporaries of an awaited call's arguments twice.
        const QString noSearch;
        const auto [total, jobs] = co_await guard(m_jobRepository->queryJobs(noSearch, options));
        if (ticket != m_historyRequest)
            co_return;
        emitState(
            state().copyWith(AddCustomerStatus::loaded,
                             {.customerJobHistory = jobs, .documentCount = static_cast<int>(total), .offset = offset}));
    } catch (const std::exception &error) {
        if (ticket != m_historyRequest)
            co_return;
        fail(QStringLiteral("Fehler beim Laden der Kundenhistorie "), error,
             QStringLiteral("Fehler beim Laden der Historie (") + shownErrorText(error) + u')');
    }
}

QCoro::Task<void> AddCustomerBloc::onOpenInLexoffice()
{
    const QString contactId = state().customer ? state().customer->lexwareContactId.value_or(QString()) : QString();
    co_await guard(m_customerRepository->openCustomerInLexware(contactId));
    emitState(state().copyWith(AddCustomerStatus::loaded));
}

QCoro::Task<void> AddCustomerBloc::onSendWelcomeEmail()
{
    emitState(state().copyWith(AddCustomerStatus::loading));
    try {
        const Customer customer = state().customer.value_or(Customer{});
        co_await guard(m_customerRepository->sendB2bNotification(customer));
        emitState(state().copyWith(AddCustomerStatus::sentEmail));
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Senden der B2B Benachrichtigung "), error,
             QStringLiteral("Fehler beim Versenden der Willkommens-Email (") + shownErrorText(error) + u')');
    }
}

QCoro::Task<void> AddCustomerBloc::onRegisterB2B(RegisterB2BCustomer event, SingleRun::Run saving)
{
    emitState(state().copyWith(AddCustomerStatus::loading));
    try {
        const Customer stored = state().customer.value_or(Customer{});
        Customer changed = stored;
        changed.email = event.email;
        // A blank code goes out as none, which ends the business access.
        changed.b2bCode = event.b2bCode.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(event.b2bCode);
        const Customer saved = co_await guard(m_customerRepository->updateCustomer(stored, changed));
        saving.finish();
        emitState(state().copyWith(AddCustomerStatus::saved, {.customer = saved}));
    } catch (const std::exception &error) {
        saving.finish();
        fail(QStringLiteral("Fehler beim Registrieren eines Kunden als B2B "), error);
    }
}

QCoro::Task<void> AddCustomerBloc::onGetLexofficeCustomer(GetLexofficeCustomer event)
{
    emitState(state().copyWith(AddCustomerStatus::loading));
    try {
        const Customer contact = co_await guard(m_customerRepository->getLexwareCustomer(event.contactId));
        emitState(state().copyWith(AddCustomerStatus::loaded, {.lexofficeCustomer = contact}));
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Laden des Lexoffice-Kunden "), error,
             QStringLiteral("Fehler beim Laden des Lexware Office Kontakts (") + shownErrorText(error) + u')');
    }
}

} // namespace customers
