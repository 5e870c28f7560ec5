#include <QVariant>

#include "api_repository/express_api_repository.h"
#include "components/dialog_service.h"
#include "components/page_stack.h"
#include "customer_repository/api_customer_repository.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/blocs/customer_bloc.h"
#include "features/customers/screens/add_customer_screen.h"
#include "features/customers/screens/customer_services.h"
#include "features/customers/screens/customers_screen.h"
#include "job_repository/api_job_repository.h"

namespace customers {

std::shared_ptr<CustomerRepository> makeCustomerRepository(const SessionServices &services, bool withLexware)
{
    return std::make_shared<ApiCustomerRepository>(
        services.api, withLexware ? authentication::lexwareOfficeHostOf(services.partner) : std::nullopt,
        linkOpener(services.dialogs));
}

std::shared_ptr<JobRepository> makeCustomerJobRepository(const SessionServices &services)
{
    return std::make_shared<ApiJobRepository>(services.api, makeCustomerRepository(services, false));
}

QCoro::Task<void> routeToCustomer(QWidget *from, CustomerServices services, CustomerRouteRequest request)
{
    PageStack *stack = PageStack::of(from);
    if (!stack)
        co_return;
    auto customers = request.customerRepository ? request.customerRepository : makeCustomerRepository(services, true);
    auto jobs = request.jobRepository ? request.jobRepository : makeCustomerJobRepository(services);
    auto *bloc = new AddCustomerBloc(customers, jobs, request.customer);
    bloc->add(add_customer::InitializeCustomer{});
    auto *page = new AddCustomerScreen(
        *bloc, services, {.closeOnSave = request.closeOnSave, .prefillCustomer = request.prefillCustomer});
    bloc->setParent(page);
    co_await stack->pushAndWait(page);
}

void installCustomerEntryPoints(const CustomerServices &services)
{
    entryPoints().routeToCustomer = [services](QWidget *from, CustomerRouteRequest request) {
        return routeToCustomer(from, services, std::move(request));
    };
}

QWidget *buildCustomersPage(const CustomerServices &services)
{
    auto *bloc = new CustomerBloc(makeCustomerRepository(services, true), makeCustomerJobRepository(services));
    auto *page = new CustomersScreen(*bloc, services);
    bloc->setParent(page);
    bloc->add(LoadCustomer{});
    bloc->add(CustomerSubscribe{});
    return page;
}

} // namespace customers
