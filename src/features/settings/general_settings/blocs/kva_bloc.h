#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class KVAStatus { initial, loading, saved, error };

struct KVAFields {
    bool advancedKva = false;

    bool operator==(const KVAFields &) const = default;
};
using KVAState = ShopSnapshotState<KVAStatus, KVAFields>;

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
