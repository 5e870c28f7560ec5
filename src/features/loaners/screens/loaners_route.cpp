#include "features/loaners/screens/loaners_route.h"

#include "components/page_stack.h"
#include "device_repository/api_device_repository.h"
#include "features/loaners/blocs/add_loaner_bloc.h"
#include "features/loaners/blocs/loaner_bloc.h"
#include "features/loaners/screens/add_loaner_screen.h"
#include "features/loaners/screens/loaners_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "loaner_repository/api_loaner_repository.h"
#include "navigation/entry_points.h"

using namespace store;

namespace loaners {

namespace {

bool loanersShowImeiLabel(StoreBloc *store)
{
    return store && store->state().store && store->state().store->showImeiLabel;
}

} // namespace

QWidget *buildLoanerEditor(const LoanersServices &services, std::shared_ptr<LoanerRepository> loaners,
                           std::optional<Loaner> loaner)
{
    auto *bloc =
        new AddLoanerBloc(std::move(loaner), std::make_shared<ApiDeviceRepository>(services.api), std::move(loaners));
    const bool mobile = store::inMobileMode(services.store);
    auto *screen = new AddLoanerScreen(*bloc, services.dialogs, loanersShowImeiLabel(services.store), mobile);
    bloc->setParent(screen);
    QObject::connect(screen, &AddLoanerScreen::leaveRequested, screen, [screen] {
        if (auto *stack = PageStack::of(screen))
            stack->pop(screen);
    });
    bloc->add(loaner_editor::LoadDevices{});
    return screen;
}

QWidget *buildLoanersPage(const LoanersServices &services)
{
    const bool imei = loanersShowImeiLabel(services.store);
    auto repository = std::make_shared<ApiLoanerRepository>(services.api);
    auto *bloc = new LoanerBloc(repository, {}, imei ? QStringLiteral("IMEI / SN") : QStringLiteral("Seriennummer"));
    auto *page = new LoanersScreen(
        *bloc,
        [services, repository](QWidget *from, std::optional<Loaner> loaner) -> QCoro::Task<void> {
            const std::function<QWidget *()> editor = [&] {
                return buildLoanerEditor(services, repository, std::move(loaner));
            };
            co_await PageStack::pushFrom(from, editor);
        },
        [](QWidget *from, QString jobNumber) -> QCoro::Task<void> {
            JobRouteRequest request;
            request.jobNumber = std::move(jobNumber);
            co_await entryPoints().routeToJob(from, std::move(request));
        },
        imei, services.admin, services.narrow);
    bloc->setParent(page);
    bloc->add(LoadLoaner{});
    bloc->add(LoanerSubscribe{});
    return page;
}

} // namespace loaners
