#include "features/settings/general_settings/blocs/checklist_bloc.h"

#include "core/bloc/replace_if_given.h"

namespace settings {

ChecklistState ChecklistState::copyWith(ChecklistStatus nextStatus, std::optional<QList<ChecklistItem>> items,
                                        std::optional<QString> nextMessage) const
{
    ChecklistState next = *this;
    next.status = nextStatus;
    replaceIfGiven(next.checklistItems, std::move(items));
    replaceIfGiven(next.message, std::move(nextMessage));
    return next;
}

ChecklistBloc::ChecklistBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop,
                             QObject *parent)
    : ShopSettingsBloc<ChecklistState>(QStringLiteral("ChecklistBloc"),
                                       ChecklistState{.shop = shop, .checklistItems = shop.checklistItems},
                                       std::move(repository), std::move(currentShop), parent)
{
}

void ChecklistBloc::add(const ChecklistEvent::AddElement &)
{
    QList<ChecklistItem> items = state().checklistItems;
    items.append(ChecklistItem(QString(), state().shop.shopNumber, QStringLiteral("Neues Kriterium")));
    emitState(state().copyWith(ChecklistStatus::loaded, items));
}

void ChecklistBloc::add(const ChecklistEvent::RemoveElement &event)
{
    QList<ChecklistItem> items = state().checklistItems;
    if (event.index < 0 || event.index >= items.size())
        return;
    items.removeAt(event.index);
    emitState(state().copyWith(ChecklistStatus::loaded, items));
}

void ChecklistBloc::add(const ChecklistEvent::ChangeText &event)
{
    QList<ChecklistItem> items = state().checklistItems;
    if (event.index < 0 || event.index >= items.size())
        return;
    items[event.index] = items[event.index].copyWith(event.text);
    emitState(state().copyWith(ChecklistStatus::loaded, items));
}

void ChecklistBloc::add(const ChecklistEvent::EditChecklist &)
{
    if (isSaving())
        return;
    save(newestShop().copyWith({.checklistItems = state().checklistItems}), QStringLiteral("EditChecklist"));
}

ChecklistState ChecklistBloc::savedState(const Shop &stored) const
{
    return state().copyWith(ChecklistStatus::saved, stored.checklistItems);
}

} // namespace settings
