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

enum class ExtraFieldStatus { loaded, loading, saved, error };

struct ExtraFieldState {
    ExtraFieldStatus status = ExtraFieldStatus::loaded;
    Shop shop; // the snapshot the page was opened with
    // After a save the backend's list, so definitions added here carry their ids.
    QList<ExtraField> extraFields{};
    std::optional<QString> message{};

    ExtraFieldState copyWith(ExtraFieldStatus status, std::optional<QList<ExtraField>> fields = std::nullopt,
                             std::optional<QString> message = std::nullopt) const;

    bool operator==(const ExtraFieldState &) const = default;
};

namespace ExtraFieldEvent {
// `replaced` none adds `field`; otherwise `field` takes the place of the definition with the replaced
// one's id (or, not stored yet, of the first one equal to it).
struct EditExtraField {
    ExtraField field;
    std::optional<ExtraField> replaced;
};
struct RemoveElement {
    int index = 0;
};
struct SaveChanges {};
} // namespace ExtraFieldEvent

// The place `replaced` has in `fields`, or -1.
int extraFieldIndexOf(const QList<ExtraField> &fields, const ExtraField &replaced);

// "a, ,b" gives ["a", "", "b"]; none for an empty text or a category other than select.
std::optional<QStringList> extraFieldOptions(ExtraFieldCategory category, const QString &text);

class ExtraFieldBloc : public Bloc<ExtraFieldState> {
    Q_OBJECT

public:
    ExtraFieldBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                   QObject *parent = nullptr);

    // Each change is stored at once; ignored while a save runs. Returns the index the field took, or -1.
    int add(const ExtraFieldEvent::EditExtraField &event);
    void add(const ExtraFieldEvent::RemoveElement &event);
    void add(const ExtraFieldEvent::SaveChanges &event);

private:
    QCoro::Task<void> onSave(Shop shop);

    std::shared_ptr<ShopRepository> m_repository;
    CurrentShopSource m_currentShop;
    SingleRun m_saves;
};

} // namespace settings
