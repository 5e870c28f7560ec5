#include "features/settings/general_settings/blocs/kiosk_settings_bloc.h"

#include <limits>

#include "core/config/server_addresses.h"

namespace settings {

KioskSettingsState KioskSettingsState::copyWith(KioskSettingsStatus nextStatus, const Changes &changes) const
{
    KioskSettingsState next = *this;
    next.status = nextStatus;
    if (changes.enableExternalKiosk)
        next.enableExternalKiosk = *changes.enableExternalKiosk;
    if (changes.showPrices)
        next.showPrices = *changes.showPrices;
    if (changes.forcePin)
        next.forcePin = *changes.forcePin;
    if (changes.message)
        next.message = changes.message;
    return next;
}

std::optional<int> parseKioskPin(const QString &text)
{
    if (text.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : text) {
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

namespace {

KioskSettingsState kioskSettingsInitial(Shop shop)
{
    KioskSettingsState state;
    state.enableExternalKiosk = shop.enableExternalKiosk;
    state.showPrices = shop.showPrices;
    state.forcePin = shop.forcePinKiosk;
    state.shop = std::move(shop);
    return state;
}

} // namespace

KioskSettingsBloc::KioskSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop,
                                     CurrentShopSource currentShop, QObject *parent)
    : ShopSettingsBloc<KioskSettingsState>(QStringLiteral("KioskSettingsBloc"), kioskSettingsInitial(std::move(shop)),
                                           std::move(repository), std::move(currentShop), parent)
{
}

void KioskSettingsBloc::add(const KioskSettingsEvent::ChangeEnableKiosk &event)
{
    emitState(state().copyWith(KioskSettingsStatus::loaded, {.enableExternalKiosk = event.enabled}));
}

void KioskSettingsBloc::add(const KioskSettingsEvent::ChangeShowPrices &event)
{
    emitState(state().copyWith(KioskSettingsStatus::loaded, {.showPrices = event.showPrices}));
}

void KioskSettingsBloc::add(const KioskSettingsEvent::ChangeForcePin &event)
{
    emitState(state().copyWith(KioskSettingsStatus::loaded, {.forcePin = event.forcePin}));
}

void KioskSettingsBloc::add(const KioskSettingsEvent::EditKioskSettings &event)
{
    save(event.shop, QStringLiteral("EditKioskSettings"));
}

} // namespace settings
