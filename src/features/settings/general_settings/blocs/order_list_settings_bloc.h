#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class OrderListSettingsStatus { initial, loading, loaded, saved, error };

struct OrderListSettingsFields {
    std::optional<int> orderListTime; // minutes after midnight; none: no notification

    bool operator==(const OrderListSettingsFields &) const = default;
};
using OrderListSettingsState = ShopSnapshotState<OrderListSettingsStatus, OrderListSettingsFields>;

namespace OrderListSettingsEvent {
struct ChangeOrderListTime {
    std::optional<int> minutes;
};
struct EditOrderListSettings {
    Shop shop;
};
} // namespace OrderListSettingsEvent

// "07:30 Uhr" for 450 minutes.
QString orderListTimeText(int minutes);

// The record the order list page saves: `newest` with the time and the address as typed in its
// details; a shop without details stays without them.
Shop buildOrderListShop(const OrderListSettingsState &state, const Shop &newest, const QString &email);

class OrderListSettingsBloc : public ShopSettingsBloc<OrderListSettingsState> {
    Q_OBJECT

public:
    OrderListSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                          QObject *parent = nullptr);

    void add(const OrderListSettingsEvent::ChangeOrderListTime &event);
    // Ignored while a save runs.
    void add(const OrderListSettingsEvent::EditOrderListSettings &event);
};

} // namespace settings
