#include "features/settings/general_settings/blocs/checklist_bloc.h"

#include "shop_repository/shop_repository.h"

namespace settings {

ChecklistState ChecklistState::copyWith(ChecklistStatus nextStatus, std::optional<QList<ChecklistItem>> items,
                                        std::optional<QString> nextMessage) const
{
    ChecklistState next = *this;
    next.status = nextStatus;
    if (items)
        next.checklistItems = std::move(*items);
    if (nextMessage)
        next.message = std::move(nextMessage);
    return next;
}

ChecklistBloc::ChecklistBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop,
                             QObject *parent)
    : Bloc<ChecklistState>(QStringLiteral("ChecklistBloc"),
                           ChecklistState{.shop = shop, .checklistItems = shop.checklistItems}, parent)
    , m_repository(std::move(repository))
    , m_currentShop(std::move(currentShop))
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
    if (m_saves.isRunning())
        return;
    Shop shop = newestShopOr(m_currentShop, state().shop).copyWith({.checklistItems = state().checklistItems});
    run(onSave(std::move(shop)), QStringLiteral("EditChecklist"));
}

QCoro::Task<void> ChecklistBloc::onSave(Shop shop)
{
    SingleRun::Run saving = m_saves.start();
    emitState(state().copyWith(ChecklistStatus::loading));
    try {
        const Shop answer = co_await guard(m_repository->updateShopData(shop, false));
        saving.finish();
        // The stored list: criteria added here now carry their ids, so the next save does not add them again.
        emitState(state().copyWith(ChecklistStatus::saved, answer.checklistItems));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(state().copyWith(ChecklistStatus::error, std::nullopt, text));
    }
}

} // namespace settings
