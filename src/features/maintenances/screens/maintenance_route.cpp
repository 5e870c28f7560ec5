#include "features/maintenances/screens/maintenance_route.h"

#include <QPointer>

#include "components/date_time_pickers.h"
#include "components/page_stack.h"
#include "customer_repository/api_customer_repository.h"
#include "device_repository/api_device_repository.h"
#include "features/maintenances/blocs/add_maintenance_bloc.h"
#include "features/maintenances/screens/add_maintenance_screen.h"
#include "features/maintenances/screens/maintenance_label.h"
#include "features/store/blocs/store_bloc.h"
#include "job_repository/api_job_repository.h"
#include "maintenance_repository/api_maintenance_repository.h"

namespace maintenances {

QWidget *buildMaintenanceEditor(MaintenanceRouteRequest request)
{
    auto api = request.api;
    // The Lexware Office connection only matters to the customer editor opened from here; the
    // suggestions search the shop's own customers.
    AddMaintenanceBloc::Repositories repositories{
        std::make_shared<ApiCustomerRepository>(api), std::make_shared<ApiDeviceRepository>(api),
        std::make_shared<ApiJobRepository>(api), std::make_shared<ApiMaintenanceRepository>(api)};
    auto *bloc = new AddMaintenanceBloc(request.maintenance, request.maintenanceId, repositories);
    bloc->setLabelPrinting(
        [store = QPointer<StoreBloc>(request.store)](const Maintenance &contract) {
            const QString shop = store && store->state().store ? store->state().store->name : QString();
            return drawMaintenanceLabel(contract, shop);
        },
        request.printer);
    auto pickers = std::make_shared<WidgetDateTimePickers>(*request.dialogs);
    auto *screen = new AddMaintenanceScreen(*bloc, request.dialogs, pickers, request.store);
    bloc->setParent(screen);
    QObject::connect(screen, &AddMaintenanceScreen::leaveRequested, screen, [screen] {
        if (auto *stack = PageStack::of(screen))
            stack->pop(screen);
    });
    bloc->add(LoadMaintenanceInfo{request.customer, request.device, request.imei});
    return screen;
}

QCoro::Task<void> routeToMaintenance(QWidget *from, MaintenanceRouteRequest request)
{
    const std::function<QWidget *()> editor = [&] {
        return buildMaintenanceEditor(std::move(request));
    };
    co_await PageStack::pushFrom(from, editor);
}

} // namespace maintenances
