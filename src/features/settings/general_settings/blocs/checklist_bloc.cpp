#include "features/settings/general_settings/blocs/checklist_bloc.h"

#include "features/settings/general_settings/blocs/settings_rows.h"

namespace settings {

ChecklistBloc::ChecklistBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop,
                             QObject *parent)
    : ShopSettingsBloc<ChecklistState>(QStringLiteral("ChecklistBloc"),
                                       ChecklistState(shop, {.checklistItems = shop.checklistItems}),
                                       std::move(repository), std::move(currentShop), parent)
{
}

void ChecklistBloc::add(const ChecklistEvent::AddElement &)
{
    QList<ChecklistItem> items = state().checklistItems;
    items.append(ChecklistItem(QString(), state().shop.shopNumber, QStringLiteral("Neues Kriterium")));
    change(&ChecklistFields::checklistItems, items);
}

void ChecklistBloc::add(const ChecklistEvent::RemoveElement &event)
{
    if (std::optional<QList<ChecklistItem>> items = withoutRow(state().checklistItems, event.index))
        change(&ChecklistFields::checklistItems, std::move(*items));
}

void ChecklistBloc::add(const ChecklistEvent::ChangeText &event)
{
    QList<ChecklistItem> items = state().checklistItems;
    if (event.index < 0 || event.index >= items.size())
        return;
    items[event.index] = items[event.index].copyWith(event.text);
    change(&ChecklistFields::checklistItems, items);
}

void ChecklistBloc::add(const ChecklistEvent::EditChecklist &)
{
    if (isSaving())
        return;
    save(newestShop().copyWith({.checklistItems = state().checklistItems}), QStringLiteral("EditChecklist"));
}

ChecklistState ChecklistBloc::savedState(const Shop &, const Shop &stored) const
{
    ChecklistState next = withStatus(ChecklistStatus::saved);
    next.checklistItems = stored.checklistItems;
    return next;
}

} // namespace settings
