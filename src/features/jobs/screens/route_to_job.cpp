/*
 * Opens the job editor as a page on the stack that contains the calling widget and finishes when
 * that page is done. The request may bring repositories, which are then shared with the caller;
 * the others are created here on the session's API. The shop and the user have to be loaded,
 * otherwise nothing opens. installJobEditorEntryPoint publishes this function through
 * entryPoints(), which is how the jobs list reaches it.
 */
#include "features/jobs/screens/route_to_job.h"

#include <QPointer>

#include "api_repository/express_api_repository.h"
#include "components/page_stack.h"
#include "condition_repository/api_condition_repository.h"
#include "core/logging/logger.h"
#include "core/utils/file_opener.h"
#include "core/utils/pdf_printer.h"
#include "customer_repository/api_customer_repository.h"
#include "device_repository/api_device_repository.h"
#include "error_repository/api_error_repository.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/authentication/blocs/partner_bloc.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "features/jobs/screens/add_job_screen.h"
#include "features/signature_station/dialogs/signature_pad_ui.h"
#include "features/store/blocs/store_bloc.h"
#include "invoice_repository/api_invoice_repository.h"
#include "job_repository/api_job_repository.h"
#include "kva_repository/api_kva_repository.h"
#include "loaner_repository/api_loaner_repository.h"
#include "part_repository/api_part_repository.h"
#include "process_repository/api_process_repository.h"
#include "signature_repository/api_signature_repository.h"
#include "status_repository/api_status_repository.h"
#include "storage_place_repository/api_storage_place_repository.h"

using namespace authentication;
using namespace signature_station;
using namespace store;

namespace jobs {

// Request and services are taken by value because they have to survive in the coroutine while it
// waits. A missing stack, shop or user ends it at once without a message, and an awaiting caller
// simply carries on.
QCoro::Task<void> routeToJob(QWidget *from, JobRouteRequest request, JobEditorServices services)
{
    PageStack *stack = PageStack::of(from);
    if (!stack || !services.store || !services.myUser || !services.store->state().store ||
        !services.myUser->state().user)
        co_return;
    // Shop and user are copied out of their holders, so the editor starts from fixed values even
    // if the holders change while it is being built.
    const Shop shop = *services.store->state().store;
    const User worker = *services.myUser->state().user;
    const std::shared_ptr<ExpressApiRepository> api = services.api;
    const std::optional<QString> host = lexwareOfficeHostOf(services.partner);

    AddJobRepositories repositories;
    // Repositories from the request win over new ones. A call from the jobs list supplies jobs,
    // customers, devices, errors and kvas, so just the remaining ones are created.
    repositories.job = request.jobs
                           ? request.jobs
                           : std::make_shared<ApiJobRepository>(api, std::make_shared<ApiCustomerRepository>(api));
    repositories.customer = request.customers ? request.customers : std::make_shared<ApiCustomerRepository>(api, host);
    repositories.status = std::make_shared<ApiStatusRepository>(api);
    repositories.storagePlace = std::make_shared<ApiStoragePlaceRepository>(api);
    repositories.condition = std::make_shared<ApiConditionRepository>(api);
    repositories.loaner = std::make_shared<ApiLoanerRepository>(api);
    repositories.process = std::make_shared<ApiProcessRepository>(api);
    repositories.signature = std::make_shared<ApiSignatureRepository>(api);
    repositories.part = std::make_shared<ApiPartRepository>(api);
    repositories.device = request.devices ? request.devices : std::make_shared<ApiDeviceRepository>(api);
    repositories.error = request.errors ? request.errors : std::make_shared<ApiErrorRepository>(api);
    repositories.kva = request.kvas ? request.kvas : std::make_shared<ApiKvaRepository>(api);
    repositories.invoice = std::make_shared<ApiInvoiceRepository>(api, host);

    AddJobServices editorServices;
    editorServices.fileOpener = services.files;
    editorServices.pdfPrinter = services.printer;

    std::optional<QString> number = request.jobNumber;
    // A job given in full or only by its number counts as existing. With neither, as in quick mode
    // from the list, the page is set up for a new job.
    const bool existing = request.job || request.jobNumber;
    auto *bloc = new AddJobBloc(worker, request.customer, request.job, number, repositories, request.quickMode, shop,
                                editorServices);
    auto *page =
        new AddJobScreen(bloc, existing,
                         AddJobScreenServices{services.store, services.myUser, services.home, services.dialogs,
                                              [store = services.store](QWidget *context, JobToSign signed_) {
                                                  return showSignatureUiDialog(context, std::move(signed_), store);
                                              }});
    QPointer<PageStack> guardedStack(stack);
    // The stack is the receiver, so the connection ends with it, and the page asks to be closed
    // instead of removing itself.
    QObject::connect(page, &AddJobScreen::closeRequested, stack, [guardedStack, page] {
        if (guardedStack)
            guardedStack->pop(page);
    });
    // Has to come before the wait: the code after pushAndWait would run only once the page is
    // finished. The caller's own co_await ends at that point too, which is when the jobs list
    // reloads after quick mode.
    bloc->add(LoadData{request.maintenance, true, false});
    co_await stack->pushAndWait(page);
}

// Replaces whatever routeToJob entry was installed before, so a new session calls this again with
// its own services.
void installJobEditorEntryPoint(JobEditorServices services)
{
    // The holders belong to the session: once it ended, an old call opens nothing.
    QPointer<StoreBloc> store(services.store);
    QPointer<MyUserBloc> myUser(services.myUser);
    QPointer<PartnerBloc> partner(services.partner);
    entryPoints().routeToJob = [services, store, myUser, partner](QWidget *from,
                                                                  JobRouteRequest request) -> QCoro::Task<void> {
        // The captured copy still holds the original raw pointers, so these three are overwritten
        // on each call with what the guarded ones say now. A destroyed store or user bloc becomes
        // null and is stopped by the check at the start of routeToJob; the partner is not part of
        // that check.
        JobEditorServices current = services;
        current.store = store.data();
        current.myUser = myUser.data();
        current.partner = partner.data();
        co_await routeToJob(from, std::move(request), current);
    };
}

} // namespace jobs
