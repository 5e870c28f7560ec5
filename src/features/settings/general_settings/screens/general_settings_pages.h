#pragma once

#include <functional>
#include <memory>

#include "features/settings/general_settings/blocs/shop_settings_save.h"
#include "features/settings/general_settings/screens/general_settings_tiles.h"

class ApiTimeTerminalRepository;
class BranchRepository;
class DeviceRepository;
class DialogService;
class ErrorRepository;
class QWidget;
class ScheduledWorkRepository;
class ShopRepository;

namespace settings {

// What the pages of the general settings hub are built with, read from StoreBloc when a tile is tapped.
struct GeneralSettingsPageServices {
    std::shared_ptr<ShopRepository> shops{};    // StoreBloc's repository
    std::shared_ptr<ShopRepository> ownShops{}; // a new one on the shared client (tax rates)
    std::shared_ptr<DeviceRepository> devices{};
    std::shared_ptr<ErrorRepository> errors{};
    std::shared_ptr<BranchRepository> branches{};             // a new one on the shared client (calendar)
    std::shared_ptr<ScheduledWorkRepository> scheduledWork{}; // new ones on the shared client (time tracking)
    std::shared_ptr<ApiTimeTerminalRepository> timeTerminal{};
    std::shared_ptr<DialogService> dialogs{};
    std::optional<Shop> shop{};                       // the shop at the moment of the tap
    CurrentShopSource currentShop{};                  // StoreBloc's shop at any later moment
    std::function<void(const Shop &)> updatedStore{}; // hands a saved shop to StoreBloc
    bool mobileMode = false;
};

// The page of a built tile with a new state holder (its child) and its start event; none for a tile
// whose page is not built yet. A page asks to be popped with its `leaveRequested` signal.
QWidget *buildGeneralSettingsPage(GeneralSettingsTile tile, const GeneralSettingsPageServices &services);

} // namespace settings
