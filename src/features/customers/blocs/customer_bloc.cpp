#include "features/customers/blocs/customer_bloc.h"

#include <functional>

#include "customer_repository/customer_repository.h"

namespace customers {

CustomerBloc::CustomerBloc(std::shared_ptr<CustomerRepository> customerRepository,
                           std::shared_ptr<JobRepository> jobRepository, QObject *parent)
    : PagedListBloc<CustomerState>(QStringLiteral("CustomerBloc"), CustomerState{}, parent)
    , m_customerRepository(std::move(customerRepository))
    , m_jobRepository(std::move(jobRepository))
{
}

void CustomerBloc::add(const LoadCustomer &event)
{
    run(onLoad(event), QStringLiteral("LoadCustomer"));
}

void CustomerBloc::add(const CustomerSubscribe &)
{
    reloadOnTopic(m_customerRepository->customer(), [this] {
        const CustomerState &current = state();
        return onLoad(LoadCustomer{.offset = current.offset,
                                   .query = current.query,
                                   .showSupplier = current.showSupplier,
                                   .onlyB2b = current.onlyB2b});
    });
}

void CustomerBloc::add(const ExportCsvCustomer &)
{
    run(onExport(), QStringLiteral("ExportCsvCustomer"));
}

void CustomerBloc::onClose()
{
    stopTopic(m_customerRepository);
}

QCoro::Task<void> CustomerBloc::onLoad(LoadCustomer event)
{
    const bool showSupplier = event.showSupplier.value_or(state().showSupplier);
    const bool onlyB2b = event.onlyB2b.value_or(state().onlyB2b);
    const std::function fetch = [repository = m_customerRepository, showSupplier, onlyB2b](QString search, int offset) {
        CustomerQueryOptions options;
        options.offset = offset;
        options.showSupplier = showSupplier;
        options.onlyB2b = onlyB2b;
        return repository->queryCustomers(std::move(search), options);
    };
    // The filters hold from the loading state on, also after a failure.
    ListLoadRules<CustomerState> rules{.failureSentence = QStringLiteral("Fehler beim Laden der Kunden "),
                                       .kept = KeptListQuery::searched,
                                       .keep = [showSupplier, onlyB2b](CustomerState &next) {
                                           next.showSupplier = showSupplier;
                                           next.onlyB2b = onlyB2b;
                                       }};
    co_await loadPage(event.offset, event.query, fetch, std::move(rules));
}

QCoro::Task<void> CustomerBloc::onExport()
{
    const auto download = [this]() -> QCoro::Task<CustomerState> {
        co_await guard(m_customerRepository->downloadCsv());
        co_return state().copyWith(CustomerStatus::csvSuccess);
    };
    return exportCsv(download, QStringLiteral("Fehler beim Exportieren der Kunden "));
}

} // namespace customers
