#include "features/settings/general_settings/blocs/maintenance_settings_bloc.h"

#include "shop_repository/shop_repository.h"

namespace settings {

MaintenanceSettingsState MaintenanceSettingsState::copyWith(MaintenanceSettingsStatus nextStatus,
                                                            std::optional<bool> nextEnabled,
                                                            std::optional<QString> nextMessage) const
{
    MaintenanceSettingsState next = *this;
    next.status = nextStatus;
    if (nextEnabled)
        next.enableMaintenance = *nextEnabled;
    if (nextMessage)
        next.message = std::move(nextMessage);
    return next;
}

Shop buildMaintenanceShop(const MaintenanceSettingsState &state, const Shop &newest)
{
    Shop shop = newest;
    if (shop.shopDetails)
        shop.shopDetails = shop.shopDetails->copyWith({.enableMaintenance = state.enableMaintenance});
    return shop;
}

MaintenanceSettingsBloc::MaintenanceSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop,
                                                 CurrentShopSource currentShop, QObject *parent)
    : Bloc<MaintenanceSettingsState>(
          QStringLiteral("MaintenanceSettingsBloc"),
          MaintenanceSettingsState{.shop = shop,
                                   .enableMaintenance = shop.shopDetails && shop.shopDetails->enableMaintenance},
          parent)
    , m_repository(std::move(repository))
    , m_currentShop(std::move(currentShop))
{
}

void MaintenanceSettingsBloc::add(const MaintenanceSettingsEvent::ChangeMaintenaceEnabled &event)
{
    emitState(state().copyWith(MaintenanceSettingsStatus::loaded, event.enabled));
}

void MaintenanceSettingsBloc::add(const MaintenanceSettingsEvent::EditMaintenanceSettings &event)
{
    if (m_saves.isRunning())
        return;
    run(onSave(event.shop), QStringLiteral("EditMaintenanceSettings"));
}

QCoro::Task<void> MaintenanceSettingsBloc::onSave(Shop shop)
{
    SingleRun::Run saving = m_saves.start();
    emitState(state().copyWith(MaintenanceSettingsStatus::loading));
    try {
        co_await guard(m_repository->updateShopData(shop, false));
        saving.finish();
        emitState(state().copyWith(MaintenanceSettingsStatus::saved));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(state().copyWith(MaintenanceSettingsStatus::error, std::nullopt, text));
    }
}

} // namespace settings
