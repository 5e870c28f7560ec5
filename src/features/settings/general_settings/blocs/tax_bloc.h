#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/single_run.h"
#include "features/settings/general_settings/blocs/shop_settings_save.h"
#include "shop_repository/models/shop.h"

class ShopRepository;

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

class TaxBloc : public Bloc<TaxState> {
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

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onSave();

    std::shared_ptr<ShopRepository> m_repository;
    CurrentShopSource m_currentShop;
    SingleRun m_saves;
    bool m_loaded = false; // a load succeeded since the page opened
};

} // namespace settings
