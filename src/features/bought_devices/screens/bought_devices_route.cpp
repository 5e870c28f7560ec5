#include "features/bought_devices/screens/bought_devices_route.h"

#include <QPointer>

#include "bought_device_repository/api_bought_device_repository.h"
#include "components/page_stack.h"
#include "customer_repository/api_customer_repository.h"
#include "features/bought_devices/blocs/sell_bought_device_cubit.h"
#include "features/bought_devices/screens/sell_bought_device_screen.h"
#include "features/store/blocs/store_bloc.h"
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
    routes.sell = [services](QWidget *from, BoughtDevice device) -> QCoro::Task<bool> {
        const bool sold = co_await routeToSellBoughtDevice(from, std::move(device), services);
        co_return sold;
    };
    auto *page = new BoughtDevicesScreen(*bloc, std::move(routes), services.dialogs, services.pickers, services.admin,
                                         services.narrow);
    bloc->setParent(page);
    bloc->add(LoadBoughtDevices{.reset = false});
    bloc->add(BoughtDeviceSubscribe{});
    return page;
}

QCoro::Task<bool> routeToSellBoughtDevice(QWidget *from, BoughtDevice device, BoughtDevicesServices services)
{
    PageStack *stack = PageStack::of(from);
    if (!stack)
        co_return false;
    // The suggestions search the shop's own customers; the customer editor opened from the page builds
    // its own repository with the partner connection.
    auto customers = std::make_shared<ApiCustomerRepository>(services.api);
    const double projected = device.projectedSalePrice;
    auto *cubit = new SellBoughtDeviceCubit(std::move(device), std::make_shared<ApiBoughtDeviceRepository>(services.api),
                                            customers, projected);
    QPointer<StoreBloc> store(services.store);
    auto *page = new SellBoughtDeviceScreen(*cubit, [store]() -> QList<Tax> {
        return store && store->state().store ? store->state().store->taxRates : QList<Tax>();
    });
    cubit->setParent(page);
    QObject::connect(page, &SellBoughtDeviceScreen::leaveRequested, page, [page](bool sold) {
        if (auto *owner = PageStack::of(page))
            owner->pop(page, sold ? 1 : 0);
    });
    const int result = co_await stack->pushAndWait(page);
    co_return result == 1;
}
