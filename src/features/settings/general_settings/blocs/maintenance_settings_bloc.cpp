/*
 * Edits and stores a maintenance switch that lives in the shop's details, not in the record
 * itself. A change stays in the state until buildMaintenanceShop copies it into the newest record,
 * and EditMaintenanceSettings passes the record in its event to the shared save.
 */
#include "features/settings/general_settings/blocs/maintenance_settings_bloc.h"

namespace settings {

Shop buildMaintenanceShop(const MaintenanceSettingsState &state, const Shop &newest)
{
    Shop shop = newest;
    // A shop without details comes back unchanged, so the switch has no place in the result.
    if (shop.shopDetails)
        shop.shopDetails = shop.shopDetails->copyWith({.enableMaintenance = state.enableMaintenance});
    return shop;
}

// Missing details count as switched off.
MaintenanceSettingsBloc::MaintenanceSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop,
                                                 CurrentShopSource currentShop, QObject *parent)
    : ShopSettingsBloc<MaintenanceSettingsState>(
          QStringLiteral("MaintenanceSettingsBloc"),
          MaintenanceSettingsState(shop,
                                   {.enableMaintenance = shop.shopDetails && shop.shopDetails->enableMaintenance}),
          std::move(repository), std::move(currentShop), parent)
{
}

void MaintenanceSettingsBloc::add(const MaintenanceSettingsEvent::ChangeMaintenaceEnabled &event)
{
    change(&MaintenanceSettingsFields::enableMaintenance, event.enabled);
}

void MaintenanceSettingsBloc::add(const MaintenanceSettingsEvent::EditMaintenanceSettings &event)
{
    save(event.shop, QStringLiteral("EditMaintenanceSettings"));
}

} // namespace settings
