#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "features/settings/general_settings/blocs/shop_settings_bloc.h"
#include "shop_repository/models/shop.h"

namespace settings {

enum class ExtraFieldStatus { loaded, loading, saved, error };

struct ExtraFieldFields {
    // After a save the backend's list, so definitions added here carry their ids.
    QList<ExtraField> extraFields{};

    bool operator==(const ExtraFieldFields &) const = default;
};
// The shop is the snapshot the page was opened with.
using ExtraFieldState = ShopSnapshotState<ExtraFieldStatus, ExtraFieldFields>;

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

class ExtraFieldBloc : public ShopSettingsBloc<ExtraFieldState> {
    Q_OBJECT

public:
    ExtraFieldBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop = {},
                   QObject *parent = nullptr);

    // Each change is stored at once; ignored while a save runs. Returns the index the field took, or -1.
    int add(const ExtraFieldEvent::EditExtraField &event);
    void add(const ExtraFieldEvent::RemoveElement &event);
    void add(const ExtraFieldEvent::SaveChanges &event);

protected:
    // The definitions as the backend answered them.
    ExtraFieldState savedState(const Shop &sent, const Shop &stored) const override;
};

} // namespace settings
