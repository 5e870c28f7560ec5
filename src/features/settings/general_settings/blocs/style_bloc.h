#pragma once

#include <memory>
#include <optional>

#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class StyleStatus { initial, loading, loaded, saved, error };

struct StyleState {
    StyleStatus status = StyleStatus::initial;
    Shop shop; // as the page opened
    bool showRepeatTime = false;
    quint32 repeatColor = 0; // ARGB
    bool defaultToPublicHistory = false;
    bool reducedColor = false;
    bool useStoragePlaces = false;
    bool useBillingStatus = false;
    bool enableCustomerIdFields = false;
    bool enableNoPin = false;
    bool showImeiLabel = false; // not shown and not saved: another page's setting
    int labelStyle = 1;
    int kvaStyle = 2;
    // Whether the shop had its details record when the page opened; without one the detail settings
    // are not edited.
    bool hasDetails = false;
    std::optional<Shop> savedStore; // only in the state right after a successful save
    std::optional<QString> message;

    struct Changes {
        std::optional<Shop> savedStore{}; // cleared when not given
        std::optional<QString> message{};
    };
    StyleState copyWith(StyleStatus status, const Changes &changes) const;
    StyleState copyWith(StyleStatus status) const;

    // Every field but `shop` (never changed) and `savedStore`.
    bool operator==(const StyleState &other) const;
};

namespace StyleEvent {
struct ChangeRepeatTime {
    bool value = false;
};
struct ChangeStoragePlaces {
    bool value = false;
};
struct ChangeUseBillingStatus {
    bool value = false;
};
struct ChangeEnableCustomerIdFields {
    bool value = false;
};
struct ChangeDefaultToPublicHistory {
    bool value = false;
};
struct ChangeReducedColor {
    bool value = false;
};
struct ChangeEnableNoCode {
    bool value = false;
};
struct ChangeEtikettStyle {
    int value = 1;
};
struct ChangeKVAStyle {
    int value = 2;
};
struct ChangeRepeatColor {
    quint32 color = 0;
};
struct EditStyle {
    Shop shop;
};
} // namespace StyleEvent

// The record the styles page saves: `current` (StoreBloc's shop at the moment of saving) with the
// page's ten settings; everything else, the label flag included, as `current` has it. Details are
// replaced only when `current` has them.
Shop buildStyleShop(const StyleState &state, const Shop &current);

class StyleBloc : public ShopSettingsBloc<StyleState> {
    Q_OBJECT

public:
    StyleBloc(std::shared_ptr<ShopRepository> repository, const Shop &shop, CurrentShopSource currentShop = {},
              QObject *parent = nullptr);

    void add(const StyleEvent::ChangeRepeatTime &event);
    void add(const StyleEvent::ChangeStoragePlaces &event);
    void add(const StyleEvent::ChangeUseBillingStatus &event);
    void add(const StyleEvent::ChangeEnableCustomerIdFields &event);
    void add(const StyleEvent::ChangeDefaultToPublicHistory &event);
    void add(const StyleEvent::ChangeReducedColor &event);
    void add(const StyleEvent::ChangeEnableNoCode &event);
    void add(const StyleEvent::ChangeEtikettStyle &event);
    void add(const StyleEvent::ChangeKVAStyle &event);
    void add(const StyleEvent::ChangeRepeatColor &event);
    // Ignored while a save runs.
    void add(const StyleEvent::EditStyle &event);

protected:
    // Every new state drops the saved shop; the saved state carries the shop as sent.
    StyleState withStatus(StyleStatus status) const override;
    StyleState savedState(const Shop &sent, const Shop &stored) const override;
};

} // namespace settings
