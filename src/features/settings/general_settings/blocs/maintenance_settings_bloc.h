#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class MaintenanceSettingsStatus { initial, loading, loaded, saved, error };

struct MaintenanceSettingsFields {
    bool enableMaintenance = false;

    bool operator==(const MaintenanceSettingsFields &) const = default;
};
using MaintenanceSettingsState = ShopSnapshotState<MaintenanceSettingsStatus, MaintenanceSettingsFields>;

namespace MaintenanceSettingsEvent {
struct ChangeMaintenaceEnabled {
    bool enabled = false;
};
struct EditMaintenanceSettings {
    Shop shop;
};
} // namespace MaintenanceSettingsEvent

// The record the maintenance page saves: `newest` with the switch in its details; a shop without
// details stays without them.
Shop buildMaintenanceShop(const MaintenanceSettingsState &state, const Shop &newest);

class MaintenanceSettingsBloc : public ShopSettingsBloc<MaintenanceSettingsState> {
    Q_OBJECT

public:
    MaintenanceSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                            QObject *parent = nullptr);

    void add(const MaintenanceSettingsEvent::ChangeMaintenaceEnabled &event);
    // Ignored while a save runs.
    void add(const MaintenanceSettingsEvent::EditMaintenanceSettings &event);
};

} // namespace settings
