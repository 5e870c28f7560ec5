/*
 * Builds the product pages and wires them to their blocs, repositories and the page stack. Each
 * page is created together with a bloc that becomes its child, so both are destroyed together.
 * Pages are pushed through a factory function handed to PageStack, and the details and goods-in
 * pages are popped when they emit leaveRequested. The delivery note route is also registered in
 * the shared entry points, which lets a details page open a delivery without knowing this code.
 */
#include "features/parts/screens/parts_route.h"

#include <QPointer>

#include "components/page_stack.h"
#include "core/utils/file_helpers.h"
#include "device_repository/api_device_repository.h"
#include "features/parts/blocs/add_part_bloc.h"
#include "features/parts/blocs/part_bloc.h"
#include "features/parts/blocs/part_details_bloc.h"
#include "features/parts/screens/add_part_screen.h"
#include "features/parts/screens/part_details_screen.h"
#include "features/parts/screens/parts_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "part_repository/api_part_repository.h"

namespace parts {

namespace {

// Returns an empty list as long as there is no store bloc or it has not loaded its store.
QList<Tax> partsShopTaxes(const PartsServices &services)
{
    if (services.store && services.store->state().store)
        return services.store->state().store->taxRates;
    return {};
}

// A template because the screens share the signal's name but not a base class that declares it
// here. The screen is also the context object, so the connection ends with it, and a screen that
// stands in no stack is left alone.
template <typename Screen> void popOnLeave(Screen *screen)
{
    QObject::connect(screen, &Screen::leaveRequested, screen, [screen] {
        if (auto *stack = PageStack::of(screen))
            stack->pop(screen);
    });
}

} // namespace

// The presence of a part decides the mode: with one the page shows that product, without one it
// shows the delivery with the given number.
QWidget *buildPartDetailsPage(const PartsServices &services, std::shared_ptr<DeviceRepository> devices,
                              std::shared_ptr<PartRepository> parts, QList<Tax> taxes, std::optional<Part> part,
                              std::optional<QString> deliveryNoteNumber)
{
    // Has to be worked out before the part is moved into the options below.
    const bool delivery = !part;
    PartDetailsBloc::Options options;
    options.delivery = delivery;
    options.deliveryNoteNumber = std::move(deliveryNoteNumber);
    options.part = std::move(part);
    auto *bloc = new PartDetailsBloc(std::move(devices), std::move(parts), std::move(taxes), options, services.files,
                                     services.printer);
    auto *screen = new PartDetailsScreen(*bloc, services.dialogs, services.store);
    // The screen needs the bloc in its constructor, so the bloc is created first without a parent
    // and handed over afterwards.
    bloc->setParent(screen);
    popOnLeave(screen);
    // The first event is sent only after the screen has connected to the bloc, so the page sees
    // the state changes that follow from it.
    if (delivery)
        bloc->add(InitializedDeliveryNote{});
    else
        bloc->add(LoadIndividualParts{});
    return screen;
}

// Request and services are taken by value, so they stay in the coroutine's frame until the page is
// done; the factory may therefore capture them by reference.
QCoro::Task<void> routeToDeliveryNote(QWidget *from, DeliveryNoteRouteRequest request, PartsServices services)
{
    const std::function<QWidget *()> page = [&] {
        // Repositories passed by the caller are shared with the new page; otherwise it gets its
        // own, built on the same API.
        auto parts = request.parts ? request.parts : std::make_shared<ApiPartRepository>(services.api);
        auto devices = request.devices ? request.devices : std::make_shared<ApiDeviceRepository>(services.api);
        return buildPartDetailsPage(services, devices, parts, request.taxes, std::nullopt, request.deliveryNoteNumber);
    };
    co_await PageStack::pushFrom(from, page);
}

void installPartsEntryPoints(const PartsServices &services)
{
    // The services are copied into the stored function, because it outlives this call and the
    // reference passed in.
    entryPoints().routeToDeliveryNote = [services](QWidget *from, DeliveryNoteRouteRequest request) {
        return routeToDeliveryNote(from, std::move(request), services);
    };
}

// The list page and the pages opened from it share the part repository created here, as the
// actions capture its shared pointer.
QWidget *buildPartsPage(const PartsServices &services)
{
    auto parts = std::make_shared<ApiPartRepository>(services.api);
    auto devices = std::make_shared<ApiDeviceRepository>(services.api);
    auto *bloc = new PartBloc(parts, devices);

    PartsScreenActions actions;
    actions.openGoodsIn = [services, parts](QWidget *from, bool delivery) -> QCoro::Task<void> {
        const std::function<QWidget *()> goodsIn = [&] {
            auto *holder =
                new AddPartBloc(delivery, std::make_shared<ApiDeviceRepository>(services.api), parts, services.files);
            auto *screen = new AddPartScreen(*holder, services.dialogs, services.pickers, partsShopTaxes(services));
            holder->setParent(screen);
            popOnLeave(screen);
            return screen;
        };
        co_await PageStack::pushFrom(from, goodsIn);
    };
    actions.openDetails = [services, parts, devices](QWidget *from, Part part) -> QCoro::Task<void> {
        const std::function<QWidget *()> page = [&] {
            // The part is moved out of the coroutine's parameter, so this factory can deliver it
            // only once.
            return buildPartDetailsPage(services, devices, parts, QList<Tax>(), std::move(part), std::nullopt);
        };
        co_await PageStack::pushFrom(from, page);
    };
    actions.openDeliveryNote = [services, parts, devices](QWidget *from,
                                                          std::optional<QString> number) -> QCoro::Task<void> {
        DeliveryNoteRouteRequest request;
        request.deliveryNoteNumber = std::move(number);
        request.devices = devices;
        request.parts = parts;
        co_await routeToDeliveryNote(from, std::move(request), services);
    };
    actions.writeCsv = [opener = services.files](QString prefix, QList<QVariantList> rows) -> QCoro::Task<void> {
        QCoro::Task<QString> written = saveCsvFile(std::move(prefix), std::move(rows), opener.get());
        co_await std::move(written);
    };

    auto *page = new PartsScreen(*bloc, services.home, services.dialogs, actions, services.admin, services.narrow);
    bloc->setParent(page);
    // Sent after the page exists and owns the bloc: first the load that fills the list, then the
    // subscription.
    bloc->add(LoadPart{});
    bloc->add(PartSubscribe{});
    return page;
}

} // namespace parts
