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

struct TaxState {
    TaxStatus status = TaxStatus::initial;
    Shop shop;
    QList<Tax> savedItems;   // as last loaded
    QList<Tax> taxItems;     // as shown
    QList<Tax> deletedItems; // removed since the last load, in the order of removal
    std::optional<QString> message;

    struct Changes {
        std::optional<QList<Tax>> savedItems{};
        std::optional<QList<Tax>> taxItems{};
        std::optional<QList<Tax>> deletedItems{};
        std::optional<QString> message{};
    };
    TaxState copyWith(TaxStatus status, const Changes &changes) const;
    TaxState copyWith(TaxStatus status) const;

    bool operator==(const TaxState &) const = default;
};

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
