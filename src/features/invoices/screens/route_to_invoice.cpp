/*
 * Builds the invoice list page and the invoice editor, each with its own holder made from the
 * session's services, and publishes the editor through entryPoints(). A row of the list calls that
 * entry point, which leads to routeToInvoice and on to buildInvoiceEditor, so
 * installInvoiceEntryPoints has to run before a row is opened.
 */
#include "api_repository/express_api_repository.h"
#include "components/dialog_service.h"
#include "components/page_stack.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/customers/screens/customer_services.h"
#include "features/invoices/blocs/add_invoice_bloc.h"
#include "features/invoices/blocs/invoice_bloc.h"
#include "features/invoices/screens/add_invoice_screen.h"
#include "features/invoices/screens/invoice_services.h"
#include "features/invoices/screens/invoices_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "invoice_repository/api_invoice_repository.h"
#include "part_repository/api_part_repository.h"
#include "statistics_repository/api_statistics_repository.h"

namespace invoices {

std::shared_ptr<InvoiceRepository> makeInvoiceRepository(const InvoiceServices &services)
{
    return std::make_shared<ApiInvoiceRepository>(services.api, authentication::lexwareOfficeHostOf(services.partner),
                                                  linkOpener(services.dialogs));
}

std::shared_ptr<PartRepository> makeInvoicePartRepository(const InvoiceServices &services)
{
    return std::make_shared<ApiPartRepository>(services.api);
}

QWidget *buildInvoiceEditor(const InvoiceServices &services, InvoiceRouteRequest request)
{
    // An explicit choice in the request wins: `b2b` set to false stays false even for a business
    // customer. Without a choice the customer decides, and without a customer it is false.
    const bool b2b = request.b2b.value_or(request.customer && request.customer->isB2b());
    // Repositories from the request come first, so that the editor shares them with the page that
    // opened it; only the missing ones are made.
    auto *bloc = new AddInvoiceBloc(
        b2b, request.customers ? request.customers : customers::makeCustomerRepository(services, true),
        request.invoices ? request.invoices : makeInvoiceRepository(services),
        request.jobRepository ? request.jobRepository : customers::makeCustomerJobRepository(services),
        request.parts ? request.parts : makeInvoicePartRepository(services), services.files);
    add_invoice::LoadInvoiceById load;
    load.invoice = request.invoice;
    load.invoiceId = request.invoiceId;
    // Every caller that hands anything over prefills a new invoice; the invoice list hands over nothing.
    const bool prefilled = !request.positions.isEmpty() || !request.jobs.isEmpty() || request.customer ||
                           !request.payments.isEmpty() || request.invoiceText;
    if (prefilled) {
        QStringList jobNumbers;
        for (const Job &job : request.jobs)
            jobNumbers << job.jobNumber;
        // Without jobs `load.jobNumbers` keeps its default instead of being set to an empty list.
        if (!request.jobs.isEmpty())
            load.jobNumbers = jobNumbers;
        load.customer = request.customer;
        load.invoicePositions = request.positions;
        load.invoicePayments = request.payments;
        load.invoiceText = request.invoiceText;
    }
    auto *page = new AddInvoiceScreen(*bloc, services, request.invoice || request.invoiceId);
    // The page owns the bloc from here on, so deleting the page ends both.
    bloc->setParent(page);
    bloc->add(load);
    return page;
}

QCoro::Task<void> routeToInvoice(QWidget *from, InvoiceServices services, InvoiceRouteRequest request)
{
    // The references point into this coroutine's frame, which lives until the await is over. The
    // function moves `request` away, so it can be run once only.
    const std::function<QWidget *()> editor = [&] {
        return buildInvoiceEditor(services, std::move(request));
    };
    co_await PageStack::pushFrom(from, editor);
}

void installInvoiceEntryPoints(const InvoiceServices &services)
{
    // The services are copied into the function because it stays installed after this call.
    // Installing again replaces it.
    entryPoints().routeToInvoice = [services](QWidget *from, InvoiceRouteRequest request) {
        return routeToInvoice(from, services, std::move(request));
    };
}

QWidget *buildInvoicesPage(const InvoiceServices &services)
{
    auto *bloc = new InvoiceBloc(customers::makeCustomerRepository(services, true), makeInvoiceRepository(services),
                                 customers::makeCustomerJobRepository(services), services.files,
                                 std::make_shared<ApiStatisticsRepository>(services.api));
    auto *page = new InvoicesScreen(*bloc, services);
    bloc->setParent(page);
    // The bloc gets its first events only after the page is connected to it.
    bloc->add(LoadInvoice{});
    bloc->add(InvoiceSubscribe{});
    return page;
}

} // namespace invoices
