#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class ChecklistStatus { initial, loading, loaded, saved, error };

struct ChecklistFields {
    // The rows, in the page's order; after a save the backend's list, so new criteria carry their ids.
    QList<ChecklistItem> checklistItems{};

    bool operator==(const ChecklistFields &) const = default;
};
using ChecklistState = ShopSnapshotState<ChecklistStatus, ChecklistFields>;

namespace ChecklistEvent {
struct AddElement {};
struct EditChecklist {};
struct RemoveElement {
    int index = 0;
};
struct ChangeText {
    int index = 0;
    QString text;
};
} // namespace ChecklistEvent

class ChecklistBloc : public ShopSettingsBloc<ChecklistState> {
    Q_OBJECT

public:
    ChecklistBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                  QObject *parent = nullptr);

    void add(const ChecklistEvent::AddElement &event);
    // Saves the rows into the newest shop; ignored while a save runs.
    void add(const ChecklistEvent::EditChecklist &event);
    void add(const ChecklistEvent::RemoveElement &event);
    void add(const ChecklistEvent::ChangeText &event);

private:
    // The stored list: criteria added here now carry their ids, so the next save does not add them again.
    ChecklistState savedState(const Shop &sent, const Shop &stored) const override;
};

} // namespace settings
