#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class ShopDataStatus { initial, loading, loaded, saved, error };

struct ShopDataFields {
    quint32 primary = 0;   // ARGB
    quint32 secondary = 0; // ARGB
    bool vatFree = false;

    bool operator==(const ShopDataFields &) const = default;
};
using ShopDataState = ShopSnapshotState<ShopDataStatus, ShopDataFields>;

namespace ShopDataEvent {
struct ChangePrimary {
    quint32 color = 0;
};
struct ChangeSecondary {
    quint32 color = 0;
};
struct ChangeVatFree {
    bool vatFree = false;
};
struct EditShopData {
    Shop shop;
};
} // namespace ShopDataEvent

// The record the shop data page saves: `newest` with the page's typed values (`typed`: the shop the page
// opened with, as the user edited its texts), colours and flag. The job count goes into its details; a
// shop without details stays without them.
Shop buildShopDataShop(const ShopDataState &state, const Shop &newest, const Shop &typed);

// The shop name rule: letters (German ones included), digits, blank, "-", "_", "@" and "'".
bool isValidShopName(const QString &name);

class ShopDataBloc : public ShopSettingsBloc<ShopDataState> {
    Q_OBJECT

public:
    ShopDataBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                 QObject *parent = nullptr);

    void add(const ShopDataEvent::ChangePrimary &event);
    void add(const ShopDataEvent::ChangeSecondary &event);
    void add(const ShopDataEvent::ChangeVatFree &event);
    // Ignored while a save runs.
    void add(const ShopDataEvent::EditShopData &event);
};

} // namespace settings
