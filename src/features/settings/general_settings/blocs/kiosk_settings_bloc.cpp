/*
 * Holds three kiosk switches as unsaved edits and builds the shop record that stores them with a
 * PIN and an address. The switches start from the opened shop and change only in the state until
 * buildKioskSettingsShop lays them over the newest record. EditKioskSettings then passes the
 * record in its event to the shared save.
 */
#include "features/settings/general_settings/blocs/kiosk_settings_bloc.h"

#include <limits>

#include "core/config/server_addresses.h"

namespace settings {

std::optional<int> parseKioskPin(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Checking after each digit keeps the value at 2147483647 or less before the next step, so the
    // largest intermediate result, 21474836479, fits 64 bits.
    qint64 value = 0;
    for (const QChar c : text) {
        // Only ASCII digits pass; a sign, a space or a digit of another script refuses the whole
        // text.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(value);
}

QString kioskPublicLink(int shopNumber)
{
    return serveraddresses::webFrontendUrl() + QStringLiteral("/frontend/kiosk/store/") + QString::number(shopNumber);
}

Shop buildKioskSettingsShop(const KioskSettingsState &state, const Shop &newest, int pin, const QString &email)
{
    Shop shop = newest.copyWith({.enableExternalKiosk = state.enableExternalKiosk,
                                 .showPrices = state.showPrices,
                                 .forcePinKiosk = state.forcePin});
    if (shop.shopDetails)
        shop.shopDetails = shop.shopDetails->copyWith({.kioskPin = pin, .kioskNotificationEmail = email});
    return shop;
}

// `shop` is copied, not moved, because its switches are read in the same argument list.
KioskSettingsBloc::KioskSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop,
                                     CurrentShopSource currentShop, QObject *parent)
    : ShopSettingsBloc<KioskSettingsState>(QStringLiteral("KioskSettingsBloc"),
                                           KioskSettingsState(shop, {.enableExternalKiosk = shop.enableExternalKiosk,
                                                                     .showPrices = shop.showPrices,
                                                                     .forcePin = shop.forcePinKiosk}),
                                           std::move(repository), std::move(currentShop), parent)
{
}

void KioskSettingsBloc::add(const KioskSettingsEvent::ChangeEnableKiosk &event)
{
    change(&KioskSettingsFields::enableExternalKiosk, event.enabled);
}

void KioskSettingsBloc::add(const KioskSettingsEvent::ChangeShowPrices &event)
{
    change(&KioskSettingsFields::showPrices, event.showPrices);
}

void KioskSettingsBloc::add(const KioskSettingsEvent::ChangeForcePin &event)
{
    change(&KioskSettingsFields::forcePin, event.forcePin);
}

void KioskSettingsBloc::add(const KioskSettingsEvent::EditKioskSettings &event)
{
    save(event.shop, QStringLiteral("EditKioskSettings"));
}

} // namespace settings
