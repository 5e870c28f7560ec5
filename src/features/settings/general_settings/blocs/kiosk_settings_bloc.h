#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class KioskSettingsStatus { initial, loading, loaded, saved, error };

struct KioskSettingsFields {
    bool enableExternalKiosk = false;
    bool showPrices = false;
    bool forcePin = false;

    bool operator==(const KioskSettingsFields &) const = default;
};
using KioskSettingsState = ShopSnapshotState<KioskSettingsStatus, KioskSettingsFields>;

namespace KioskSettingsEvent {
struct ChangeEnableKiosk {
    bool enabled = false;
};
struct ChangeShowPrices {
    bool showPrices = false;
};
struct ChangeForcePin {
    bool forcePin = false;
};
struct EditKioskSettings {
    Shop shop;
};
} // namespace KioskSettingsEvent

// The PIN as the shop stores it: digits read as a decimal number ("0042" is 42). None for an empty
// text, other characters, or a number too big for the record's PIN.
std::optional<int> parseKioskPin(const QString &text);

// The public link of the shop's external kiosk: the web front end's address, "/frontend/kiosk/store/"
// and the shop number.
QString kioskPublicLink(int shopNumber);

// The record the kiosk page saves: `newest` with the three switches, and the PIN and the address as
// typed in its details; a shop without details stays without them.
Shop buildKioskSettingsShop(const KioskSettingsState &state, const Shop &newest, int pin, const QString &email);

class KioskSettingsBloc : public ShopSettingsBloc<KioskSettingsState> {
    Q_OBJECT

public:
    KioskSettingsBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                      QObject *parent = nullptr);

    void add(const KioskSettingsEvent::ChangeEnableKiosk &event);
    void add(const KioskSettingsEvent::ChangeShowPrices &event);
    void add(const KioskSettingsEvent::ChangeForcePin &event);
    // Ignored while a save runs.
    void add(const KioskSettingsEvent::EditKioskSettings &event);
};

} // namespace settings
