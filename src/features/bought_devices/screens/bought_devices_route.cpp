#include "features/bought_devices/screens/bought_devices_route.h"

#include "bought_device_repository/api_bought_device_repository.h"
#include "features/bought_devices/blocs/bought_device_bloc.h"
#include "features/bought_devices/screens/bought_devices_screen.h"
#include "navigation/entry_points.h"

QWidget *buildBoughtDevicesPage(const BoughtDevicesServices &services)
{
    auto *bloc = new BoughtDeviceBloc(std::make_shared<ApiBoughtDeviceRepository>(services.api));
    BoughtDevicesScreen::Routes routes;
    routes.openPurchase = [](QWidget *from, std::optional<BoughtDevice> device) -> QCoro::Task<void> {
        co_await navigation::pushPlaceholderAndWait(from, device ? QStringLiteral("Angekauftes Gerät bearbeiten")
                                                                 : QStringLiteral("Gerät ankaufen"));
    };
    routes.sell = [](QWidget *from, BoughtDevice) -> QCoro::Task<bool> {
        co_await navigation::pushPlaceholderAndWait(from, QStringLiteral("Gerät verkaufen"));
        co_return false;
    };
    auto *page = new BoughtDevicesScreen(*bloc, std::move(routes), services.dialogs, services.pickers, services.admin,
                                         services.narrow);
    bloc->setParent(page);
    bloc->add(LoadBoughtDevices{.reset = false});
    bloc->add(BoughtDeviceSubscribe{});
    return page;
}
