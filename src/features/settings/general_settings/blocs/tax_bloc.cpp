#include "features/settings/general_settings/blocs/tax_bloc.h"

#include "core/bloc/replace_if_given.h"

namespace settings {

TaxState TaxState::copyWith(TaxStatus nextStatus, const Changes &changes) const
{
    TaxState next = *this;
    next.status = nextStatus;
    replaceIfGiven(next.savedItems, changes.savedItems);
    replaceIfGiven(next.taxItems, changes.taxItems);
    replaceIfGiven(next.deletedItems, changes.deletedItems);
    replaceIfGiven(next.message, changes.message);
    return next;
}

namespace {

TaxState taxInitial(Shop shop)
{
    TaxState state;
    state.shop = std::move(shop);
    return state;
}

} // namespace

TaxBloc::TaxBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop, QObject *parent)
    : ShopSettingsBloc<TaxState>(QStringLiteral("TaxBloc"), taxInitial(std::move(shop)), std::move(repository),
                                 std::move(currentShop), parent)
{
}

void TaxBloc::add(const TaxEvent::LoadTax &)
{
    run(onLoad(), QStringLiteral("LoadTax"));
}

QCoro::Task<void> TaxBloc::onLoad()
{
    emitState(state().copyWith(TaxStatus::loading));
    try {
        const Shop shop = co_await guard(m_repository->getCurrentStore());
        m_loaded = true;
        emitState(state().copyWith(
            TaxStatus::loaded, {.savedItems = shop.taxRates, .taxItems = shop.taxRates, .deletedItems = QList<Tax>()}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        emitState(state().copyWith(TaxStatus::error));
        logError(QStringLiteral("Fehler beim Laden der Steuersätze "), error);
    }
}

void TaxBloc::add(const TaxEvent::AddElement &)
{
    QList<Tax> items = state().taxItems;
    items.append(Tax{0, QString()});
    emitState(state().copyWith(TaxStatus::loaded, {.taxItems = items}));
}

void TaxBloc::add(const TaxEvent::EditElement &event)
{
    if (event.index < 0 || event.index >= state().taxItems.size())
        return;
    QList<Tax> items = state().taxItems;
    items[event.index].taxRate = event.value;
    emitState(state().copyWith(TaxStatus::loaded, {.taxItems = items}));
}

void TaxBloc::add(const TaxEvent::RemoveElement &event)
{
    if (event.index < 0 || event.index >= state().taxItems.size())
        return;
    QList<Tax> items = state().taxItems;
    QList<Tax> deleted = state().deletedItems;
    deleted.append(items.takeAt(event.index));
    emitState(state().copyWith(TaxStatus::loaded, {.taxItems = items, .deletedItems = deleted}));
}

void TaxBloc::add(const TaxEvent::EditTax &)
{
    if (isSaving())
        return;
    if (!m_loaded) {
        // Saving the page's list now would replace rates the page never showed.
        emitState(state().copyWith(
            TaxStatus::error,
            {.message = QStringLiteral("Die Steuersätze konnten nicht geladen werden; bitte die Seite neu öffnen")}));
        return;
    }
    // The rates as shown, and only those: a rate that is not sent is removed.
    save(newestShop().copyWith({.taxRates = state().taxItems}), QStringLiteral("EditTax"));
}

void TaxBloc::afterSaved()
{
    add(TaxEvent::LoadTax{});
}

TaxState TaxState::copyWith(TaxStatus nextStatus) const
{
    return copyWith(nextStatus, Changes{});
}

} // namespace settings
