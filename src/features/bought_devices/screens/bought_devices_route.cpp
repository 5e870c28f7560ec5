#include "features/bought_devices/screens/bought_devices_route.h"

#include <QPointer>

#include "bought_device_repository/api_bought_device_repository.h"
#include "cash_register_repository/device_keys.h"
#include "components/page_stack.h"
#include "core/logging/logger.h"
#include "core/utils/file_opener.h"
#include "core/utils/pdf_printer.h"
#include "customer_repository/api_customer_repository.h"
#include "device_repository/api_device_repository.h"
#include "features/bought_devices/blocs/add_bought_device_bloc.h"
#include "features/bought_devices/blocs/bought_device_bloc.h"
#include "features/bought_devices/blocs/sell_bought_device_bloc.h"
#include "features/bought_devices/screens/add_bought_device_screen.h"
#include "features/bought_devices/screens/bought_devices_screen.h"
#include "features/bought_devices/screens/sell_bought_device_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "media_components/image_dialog.h"
#include "navigation/entry_points.h"
#include "signature_repository/api_signature_repository.h"

using namespace store;

namespace bought_devices {

QWidget *buildPurchasePage(const BoughtDevicesServices &services, std::optional<BoughtDevice> device,
                           std::optional<Customer> customer, QString idType, QString idNumber)
{
    QPointer<StoreBloc> store(services.store);
    const Shop shop = store && store->state().store ? *store->state().store : Shop();
    AddBoughtDeviceBloc::Repositories repositories{std::make_shared<ApiCustomerRepository>(services.api),
                                                   std::make_shared<ApiDeviceRepository>(services.api),
                                                   std::make_shared<ApiBoughtDeviceRepository>(services.api),
                                                   std::make_shared<ApiSignatureRepository>(services.api)};
    auto *bloc = new AddBoughtDeviceBloc(std::move(device), repositories, shop, std::move(customer), idNumber, idType,
                                         services.files, services.printer);
    PurchasePageServices page;
    page.dialogs = services.dialogs;
    page.tillAvailable = []() -> QCoro::Task<bool> {
        const bool available = co_await DeviceKeys::checkPosAvailable();
        co_return available;
    };
    page.signHere = services.signHere;
    page.collectPictures = [dialogs = services.dialogs](QWidget *from) -> QCoro::Task<QList<QByteArray>> {
        ImageSources sources;
        sources.dialogs = dialogs.get();
        const QList<QByteArray> collected = co_await showImageDialog(from, std::move(sources));
        co_return collected;
    };
    page.sell = [services](QWidget *from, BoughtDevice sold) -> QCoro::Task<bool> {
        const bool done = co_await routeToSellBoughtDevice(from, std::move(sold), services);
        co_return done;
    };
    page.shop = [store]() -> std::optional<Shop> {
        return store ? store->state().store : std::nullopt;
    };
    page.mobileMode = store::inMobileMode(store);
    auto *screen = new AddBoughtDeviceScreen(*bloc, std::move(page));
    bloc->setParent(screen);
    QObject::connect(screen, &AddBoughtDeviceScreen::leaveRequested, screen, [screen] {
        if (auto *stack = PageStack::of(screen))
            stack->pop(screen);
    });
    QObject::connect(screen, &AddBoughtDeviceScreen::nextPurchaseRequested, screen,
                     [screen, services](std::optional<Customer> seller, QString type, QString number) {
                         PageStack *stack = PageStack::of(screen);
                         if (!stack)
                             return;
                         // The next purchase replaces this page: the list below reloads once, when it is left.
                         stack->push(buildPurchasePage(services, std::nullopt, std::move(seller), type, number));
                         stack->pop(screen);
                     });
    return screen;
}

QWidget *buildBoughtDevicesPage(const BoughtDevicesServices &services)
{
    auto *bloc = new BoughtDeviceBloc(std::make_shared<ApiBoughtDeviceRepository>(services.api));
    BoughtDevicesScreen::Routes routes;
    routes.openPurchase = [services](QWidget *from, std::optional<BoughtDevice> device) -> QCoro::Task<void> {
        const std::function<QWidget *()> page = [&] {
            return buildPurchasePage(services, std::move(device));
        };
        co_await PageStack::pushFrom(from, page);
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
    auto *bloc = new SellBoughtDeviceBloc(std::move(device), std::make_shared<ApiBoughtDeviceRepository>(services.api),
                                          customers, projected);
    QPointer<StoreBloc> store(services.store);
    auto *page = new SellBoughtDeviceScreen(*bloc, [store]() -> QList<Tax> {
        return store && store->state().store ? store->state().store->taxRates : QList<Tax>();
    });
    bloc->setParent(page);
    QObject::connect(page, &SellBoughtDeviceScreen::leaveRequested, page, [page](bool sold) {
        if (auto *owner = PageStack::of(page))
            owner->pop(page, sold ? 1 : 0);
    });
    const int result = co_await stack->pushAndWait(page);
    co_return result == 1;
}

} // namespace bought_devices
