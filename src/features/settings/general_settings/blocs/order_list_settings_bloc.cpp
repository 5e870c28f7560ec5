#include "features/settings/general_settings/blocs/order_list_settings_bloc.h"

namespace settings {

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
    : ShopSettingsBloc<OrderListSettingsState>(
          QStringLiteral("OrderListSettingsBloc"),
          OrderListSettingsState(shop,
                                 {.orderListTime = shop.shopDetails ? shop.shopDetails->orderListTime : std::nullopt}),
          std::move(repository), std::move(currentShop), parent)
{
}

void OrderListSettingsBloc::add(const OrderListSettingsEvent::ChangeOrderListTime &event)
{
    change(&OrderListSettingsFields::orderListTime, event.minutes);
}

void OrderListSettingsBloc::add(const OrderListSettingsEvent::EditOrderListSettings &event)
{
    save(event.shop, QStringLiteral("EditOrderListSettings"));
}

} // namespace settings
