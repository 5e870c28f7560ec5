#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class KVAStatus { initial, loading, saved, error };

struct KVAState {
    KVAStatus status = KVAStatus::initial;
    Shop shop; // the snapshot the page was opened with
    bool advancedKva = false;
    std::optional<QString> message{};

    struct Changes {
        std::optional<KVAStatus> status{};
        std::optional<bool> advancedKva{};
        std::optional<QString> message{};
    };
    KVAState copyWith(const Changes &changes) const;

    bool operator==(const KVAState &) const = default;
};

namespace KVAEvent {
struct EditKVA {
    Shop shop;
};
struct SetAdvancedKva {
    bool advancedKva = false;
};
} // namespace KVAEvent

// The record the cost-estimate page saves: `newest` with the note as typed, the fee and the switch.
Shop buildKvaShop(const KVAState &state, const Shop &newest, const QString &footer, double cost);

class KVABloc : public ShopSettingsBloc<KVAState> {
    Q_OBJECT

public:
    KVABloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
            QObject *parent = nullptr);

    // Ignored while a save runs.
    void add(const KVAEvent::EditKVA &event);
    // Leaves the status as it was.
    void add(const KVAEvent::SetAdvancedKva &event);
};

} // namespace settings
