#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class TaxStatus { initial, loading, loaded, saved, error };

struct TaxFields {
    QList<Tax> savedItems;   // as last loaded
    QList<Tax> taxItems;     // as shown
    QList<Tax> deletedItems; // removed since the last load, in the order of removal

    bool operator==(const TaxFields &) const = default;
};
using TaxState = ShopSnapshotState<TaxStatus, TaxFields>;

namespace TaxEvent {
struct LoadTax {};
struct AddElement {};
struct EditElement {
    int index = 0;
    double value = 0;
};
struct EditTax {};
struct RemoveElement {
    int index = 0;
};
} // namespace TaxEvent

class TaxBloc : public ShopSettingsBloc<TaxState> {
    Q_OBJECT

public:
    TaxBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
            QObject *parent = nullptr);

    void add(const TaxEvent::LoadTax &event);
    void add(const TaxEvent::AddElement &event);
    void add(const TaxEvent::EditElement &event);
    // Sends the rates as shown. Ignored while a save runs; refused while the rates could not be loaded.
    void add(const TaxEvent::EditTax &event);
    void add(const TaxEvent::RemoveElement &event);

protected:
    // The page shows the rates as the backend holds them after the save.
    void afterSaved() override;

private:
    QCoro::Task<void> onLoad();

    bool m_loaded = false; // a load succeeded since the page opened
};

} // namespace settings
