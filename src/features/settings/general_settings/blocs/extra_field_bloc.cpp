#include "features/settings/general_settings/blocs/extra_field_bloc.h"

#include "features/settings/general_settings/blocs/settings_rows.h"

namespace settings {

int extraFieldIndexOf(const QList<ExtraField> &fields, const ExtraField &replaced)
{
    for (int i = 0; i < fields.size(); ++i) {
        if (replaced.extraFieldId.isEmpty() ? fields[i] == replaced : fields[i].extraFieldId == replaced.extraFieldId)
            return i;
    }
    return -1;
}

std::optional<QStringList> extraFieldOptions(ExtraFieldCategory category, const QString &text)
{
    if (category != ExtraFieldCategory::select || text.isEmpty())
        return std::nullopt;
    QStringList options;
    for (const QString &piece : text.split(u','))
        options << piece.trimmed();
    return options;
}

ExtraFieldBloc::ExtraFieldBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop,
                               QObject *parent)
    : ShopSettingsBloc<ExtraFieldState>(
          QStringLiteral("ExtraFieldBloc"),
          ExtraFieldState(ExtraFieldStatus::loaded, shop, {.extraFields = shop.extraFields}), std::move(repository),
          std::move(currentShop), parent)
{
}

int ExtraFieldBloc::add(const ExtraFieldEvent::EditExtraField &event)
{
    if (isSaving())
        return -1;
    QList<ExtraField> fields = state().extraFields;
    int index = -1;
    if (!event.replaced) {
        fields.append(event.field);
        index = int(fields.size()) - 1;
    } else {
        index = extraFieldIndexOf(fields, *event.replaced);
        if (index >= 0)
            fields[index] = event.field;
    }
    change(&ExtraFieldFields::extraFields, std::move(fields), ExtraFieldStatus::loading);
    add(ExtraFieldEvent::SaveChanges{});
    return index;
}

void ExtraFieldBloc::add(const ExtraFieldEvent::RemoveElement &event)
{
    if (isSaving())
        return;
    std::optional<QList<ExtraField>> fields = withoutRow(state().extraFields, event.index);
    if (!fields)
        return;
    change(&ExtraFieldFields::extraFields, std::move(*fields), ExtraFieldStatus::loading);
    add(ExtraFieldEvent::SaveChanges{});
}

void ExtraFieldBloc::add(const ExtraFieldEvent::SaveChanges &)
{
    save(newestShop().copyWith({.extraFields = state().extraFields}), QStringLiteral("SaveChanges"));
}

ExtraFieldState ExtraFieldBloc::savedState(const Shop &sent, const Shop &stored) const
{
    Q_UNUSED(sent);
    ExtraFieldState saved = withStatus(ExtraFieldStatus::saved);
    saved.extraFields = stored.extraFields;
    return saved;
}

} // namespace settings
