#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class MaintenanceSettingsStatus { initial, loading, loaded, saved, error };

struct MaintenanceSettingsState {
    MaintenanceSettingsStatus status = MaintenanceSettingsStatus::initial;
    Shop shop; // the snapshot the page was opened with
    bool enableMaintenance = false;
    std::optional<QString> message{};

    MaintenanceSettingsState copyWith(MaintenanceSettingsStatus status, std::optional<bool> enableMaintenance = {},
                                      std::optional<QString> message = {}) const;

    bool operator==(const MaintenanceSettingsState &) const = default;
};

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
