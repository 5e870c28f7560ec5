#include "features/settings/general_settings/blocs/order_list_settings_bloc.h"

#include "shop_repository/shop_repository.h"

namespace settings {

OrderListSettingsState OrderListSettingsState::copyWith(OrderListSettingsStatus nextStatus,
                                                        const Changes &changes) const
{
    OrderListSettingsState next = *this;
    next.status = nextStatus;
    if (changes.orderListTime)
        next.orderListTime = *changes.orderListTime;
    if (changes.message)
        next.message = changes.message;
    return next;
}

QString orderListTimeText(int minutes)
{
    return QStringLiteral("%1:%2 Uhr")
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

Shop buildOrderListShop(const OrderListSettingsState &state, const Shop &newest, const QString &email)
{
    Shop shop = newest;
    if (shop.shopDetails)
        shop.shopDetails = shop.shopDetails->copyWith(
            {.orderListTime = std::make_optional(state.orderListTime), .orderListEmail = email});
    return shop;
}

OrderListSettingsBloc::OrderListSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop,
                                             CurrentShopSource currentShop, QObject *parent)
    : Bloc<OrderListSettingsState>(
          QStringLiteral("OrderListSettingsBloc"),
          OrderListSettingsState{.shop = shop,
                                 .orderListTime = shop.shopDetails ? shop.shopDetails->orderListTime : std::nullopt},
          parent)
    , m_repository(std::move(repository))
    , m_currentShop(std::move(currentShop))
{
}

void OrderListSettingsBloc::add(const OrderListSettingsEvent::ChangeOrderListTime &event)
{
    emitState(state().copyWith(OrderListSettingsStatus::loaded, {.orderListTime = event.minutes}));
}

void OrderListSettingsBloc::add(const OrderListSettingsEvent::EditOrderListSettings &event)
{
    if (m_saves.isRunning())
        return;
    run(onSave(event.shop), QStringLiteral("EditOrderListSettings"));
}

QCoro::Task<void> OrderListSettingsBloc::onSave(Shop shop)
{
    SingleRun::Run saving = m_saves.start();
    emitState(state().copyWith(OrderListSettingsStatus::loading));
    try {
        co_await guard(m_repository->updateShopData(shop, false));
        saving.finish();
        emitState(state().copyWith(OrderListSettingsStatus::saved));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(state().copyWith(OrderListSettingsStatus::error, {.message = text}));
    }
}

} // namespace settings
