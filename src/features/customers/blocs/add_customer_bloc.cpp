#include "features/customers/blocs/add_customer_bloc.h"

#include <chrono>

#include <QCoro/QCoroTimer>
#include <QVariant>

#include "core/bloc/paged_list.h"
#include "core/local_cache.h"
#include "customer_repository/customer_repository.h"
#include "job_repository/job_repository.h"

namespace customers {

using namespace add_customer;

AddCustomerBloc::AddCustomerBloc(std::shared_ptr<CustomerRepository> customerRepository,
                                 std::shared_ptr<JobRepository> jobRepository, std::optional<Customer> customer,
                                 bool kiosk, Language language, QObject *parent)
    : Bloc<AddCustomerState>(QStringLiteral("AddCustomerBloc"), AddCustomerState::initial(customer, kiosk, language),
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

bool AddCustomerBloc::startSave()
{
    if (m_saving)
        return false;
    m_saving = true;
    return true;
}

void AddCustomerBloc::add(const InitializeCustomer &) {}

void AddCustomerBloc::add(const AddCustomer &event)
{
    if (startSave())
        run(onAdd(event), QStringLiteral("AddCustomer"));
}

void AddCustomerBloc::add(const EditCustomer &event)
{
    if (startSave())
        run(onEdit(event), QStringLiteral("EditCustomer"));
}

void AddCustomerBloc::add(const DeleteCustomer &event)
{
    run(onDelete(event), QStringLiteral("DeleteCustomer"));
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
    if (startSave())
        run(onRegisterB2B(event), QStringLiteral("RegisterB2BCustomer"));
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

QCoro::Task<void> AddCustomerBloc::onAdd(AddCustomer event)
{
    emitState(state().copyWith(AddCustomerStatus::loading));
    try {
        const Customer created = co_await guard(m_customerRepository->createCustomer(event.customer));
        m_saving = false;
        cache().insert(createdCustomerCacheKey, QVariant::fromValue(created));
        emitState(state().copyWith(event.withJob ? AddCustomerStatus::savedCreate : AddCustomerStatus::saved,
                                   {.customer = created}));
    } catch (const std::exception &error) {
        m_saving = false;
        fail(QStringLiteral("Fehler beim Erstellen eines Kunden "), error);
    }
}

QCoro::Task<void> AddCustomerBloc::onEdit(EditCustomer event)
{
    emitState(state().copyWith(AddCustomerStatus::loading));
    try {
        const Customer stored = state().customer.value_or(Customer{});
        const Customer saved = co_await guard(m_customerRepository->updateCustomer(stored, event.customer));
        m_saving = false;
        emitState(state().copyWith(AddCustomerStatus::initial,
                                   {.customer = saved, .lexofficeCustomer = std::optional<Customer>{}}));
        co_await guard(QCoro::sleepFor(std::chrono::milliseconds(100)));
        emitState(state().copyWith(event.withJob ? AddCustomerStatus::savedCreate : AddCustomerStatus::saved));
    } catch (const std::exception &error) {
        m_saving = false;
        fail(QStringLiteral("Fehler beim Bearbeiten eines Kunden "), error);
    }
}

QCoro::Task<void> AddCustomerBloc::onDelete(DeleteCustomer event)
{
    emitState(state().copyWith(AddCustomerStatus::loading));
    try {
        co_await guard(m_customerRepository->deleteCustomer(event.customer));
        emitState(state().copyWith(AddCustomerStatus::deleted));
    } catch (const std::exception &error) {
        fail(QStringLiteral("Fehler beim Löschen eines Kunden "), error);
    }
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
             QStringLiteral("Fehler beim Laden der Historie (") + QString::fromUtf8(error.what()) + u')');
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
             QStringLiteral("Fehler beim Versenden der Willkommens-Email (") + QString::fromUtf8(error.what()) + u')');
    }
}

QCoro::Task<void> AddCustomerBloc::onRegisterB2B(RegisterB2BCustomer event)
{
    emitState(state().copyWith(AddCustomerStatus::loading));
    try {
        const Customer stored = state().customer.value_or(Customer{});
        Customer changed = stored;
        changed.email = event.email;
        // A blank code goes out as none, which ends the business access.
        changed.b2bCode = event.b2bCode.trimmed().isEmpty() ? std::nullopt : std::optional<QString>(event.b2bCode);
        const Customer saved = co_await guard(m_customerRepository->updateCustomer(stored, changed));
        m_saving = false;
        emitState(state().copyWith(AddCustomerStatus::saved, {.customer = saved}));
    } catch (const std::exception &error) {
        m_saving = false;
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
             QStringLiteral("Fehler beim Laden des Lexware Office Kontakts (") + QString::fromUtf8(error.what()) +
                 u')');
    }
}

} // namespace customers
