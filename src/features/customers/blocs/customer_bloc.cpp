#include "features/customers/blocs/customer_bloc.h"

#include "core/bloc/paged_list.h"
#include "core/logging/developer_log.h"
#include "core/topics/topic_stream.h"
#include "customer_repository/customer_repository.h"

namespace customers {

namespace {

QCoro::Task<void> cancelCustomerTopic(std::shared_ptr<CustomerRepository> repository)
{
    co_await repository->cancelSubscription();
}

} // namespace

CustomerBloc::CustomerBloc(std::shared_ptr<CustomerRepository> customerRepository,
                           std::shared_ptr<JobRepository> jobRepository, QObject *parent)
    : Bloc<CustomerState>(QStringLiteral("CustomerBloc"), CustomerState{}, parent)
    , m_customerRepository(std::move(customerRepository))
    , m_jobRepository(std::move(jobRepository))
{
}

CustomerBloc::~CustomerBloc()
{
    disconnect(m_listener);
}

void CustomerBloc::add(const LoadCustomer &event)
{
    run(onLoad(event), QStringLiteral("LoadCustomer"));
}

void CustomerBloc::add(const CustomerSubscribe &)
{
    disconnect(m_listener);
    m_listener = connect(m_customerRepository->customer(), &TopicStream::message, this, &CustomerBloc::onMessage);
}

void CustomerBloc::add(const ExportCsvCustomer &)
{
    run(onExport(), QStringLiteral("ExportCsvCustomer"));
}

void CustomerBloc::onMessage(const TopicMessage &)
{
    if (isClosed())
        return;
    const CustomerState &current = state();
    add(LoadCustomer{.offset = current.offset,
                     .query = current.query,
                     .showSupplier = current.showSupplier,
                     .onlyB2b = current.onlyB2b});
}

void CustomerBloc::onClose()
{
    disconnect(m_listener);
    run(cancelCustomerTopic(m_customerRepository), QStringLiteral("close"));
}

QCoro::Task<void> CustomerBloc::onLoad(LoadCustomer event)
{
    const quint64 ticket = ++m_latestLoad;
    const CustomerState before = state();
    const bool showSupplier = event.showSupplier.value_or(before.showSupplier);
    const bool onlyB2b = event.onlyB2b.value_or(before.onlyB2b);
    const QString search = event.query.value_or(before.query.value_or(QString()));

    CustomerState loading = before;
    loading.status = CustomerStatus::loading;
    loading.data = std::nullopt;
    loading.message = std::nullopt;
    loading.showSupplier = showSupplier;
    loading.onlyB2b = onlyB2b;
    emitState(loading);

    const int offset = clampListOffset(event.offset, before.totalDocumentCount);
    if (event.offset && offset != *event.offset && *event.offset >= 0)
        qCDebug(developerLog) << "clamp";
    try {
        CustomerQueryOptions options;
        options.offset = offset;
        options.showSupplier = showSupplier;
        options.onlyB2b = onlyB2b;
        const auto [total, customers] = co_await guard(m_customerRepository->queryCustomers(search, options));
        if (ticket != m_latestLoad)
            co_return;
        CustomerState loaded = state();
        loaded.status = CustomerStatus::loaded;
        loaded.data = customers;
        loaded.totalDocumentCount = static_cast<int>(total);
        loaded.offset = offset;
        loaded.query = search;
        loaded.showSupplier = showSupplier;
        loaded.onlyB2b = onlyB2b;
        loaded.message = std::nullopt;
        emitState(loaded);
    } catch (const std::exception &error) {
        if (ticket != m_latestLoad)
            co_return;
        const QString text = logError(QStringLiteral("Fehler beim Laden der Kunden "), error);
        CustomerState failed = state();
        failed.status = CustomerStatus::error;
        failed.data = std::nullopt;
        failed.totalDocumentCount = std::nullopt;
        failed.offset = std::nullopt;
        failed.query = std::nullopt;
        failed.showSupplier = showSupplier;
        failed.onlyB2b = onlyB2b;
        failed.message = text;
        emitState(failed);
    }
}

QCoro::Task<void> CustomerBloc::onExport()
{
    emitState(state().copyWith(CustomerStatus::loading));
    try {
        co_await guard(m_customerRepository->downloadCsv());
        emitState(state().copyWith(CustomerStatus::csvSuccess));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Exportieren der Kunden "), error);
        emitState(state().copyWith(CustomerStatus::error,
                                   QStringLiteral("CSV Datei konnte nicht erstellt werden (") + text + u')'));
    }
}

} // namespace customers
