#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/single_run.h"
#include "features/settings/general_settings/blocs/shop_settings_save.h"
#include "shop_repository/models/shop.h"

class ShopRepository;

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

class MaintenanceSettingsBloc : public Bloc<MaintenanceSettingsState> {
    Q_OBJECT

public:
    MaintenanceSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                            QObject *parent = nullptr);

    Shop newestShop() const { return newestShopOr(m_currentShop, state().shop); }

    void add(const MaintenanceSettingsEvent::ChangeMaintenaceEnabled &event);
    // Ignored while a save runs.
    void add(const MaintenanceSettingsEvent::EditMaintenanceSettings &event);

private:
    QCoro::Task<void> onSave(Shop shop);

    std::shared_ptr<ShopRepository> m_repository;
    CurrentShopSource m_currentShop;
    SingleRun m_saves;
};

} // namespace settings
