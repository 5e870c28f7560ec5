/*
 * Loads a shop's tax rates, lets them be edited as a list and saves the whole list. Edits touch
 * only the state; EditTax sends the shown rates, and after a save afterSaved loads them again.
 * Until a load has succeeded, saving is refused.
 */
#include "features/settings/general_settings/blocs/tax_bloc.h"

#include "core/bloc/state_with_status.h"

namespace settings {

TaxBloc::TaxBloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop, QObject *parent)
    : ShopSettingsBloc<TaxState>(QStringLiteral("TaxBloc"), TaxState(std::move(shop)), std::move(repository),
                                 std::move(currentShop), parent)
{
}

void TaxBloc::add(const TaxEvent::LoadTax &)
{
    run(onLoad(), QStringLiteral("LoadTax"));
}

QCoro::Task<void> TaxBloc::onLoad()
{
    emitState(withStatus(TaxStatus::loading));
    try {
        const Shop shop = co_await guard(m_repository->getCurrentStore());
        m_loaded = true;
        TaxState loaded = withStatus(TaxStatus::loaded);
        // Both lists start out equal; edits then change only taxItems, so savedItems remains the
        // loaded basis.
        loaded.savedItems = shop.taxRates;
        loaded.taxItems = shop.taxRates;
        loaded.deletedItems.clear();
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        // m_loaded is left as it was: a failed first load keeps saving blocked, while a failed
        // reload after an earlier success does not.
        emitState(withStatus(TaxStatus::error));
        logError(QStringLiteral("Fehler beim Laden der Steuersätze "), error);
    }
}

void TaxBloc::add(const TaxEvent::AddElement &)
{
    QList<Tax> items = state().taxItems;
    items.append(Tax{0, QString()});
    change(&TaxFields::taxItems, std::move(items));
}

void TaxBloc::add(const TaxEvent::EditElement &event)
{
    // Valid positions run from 0 to size minus one, so with three rates an index of 3 is ignored.
    if (event.index < 0 || event.index >= state().taxItems.size())
        return;
    QList<Tax> items = state().taxItems;
    items[event.index].taxRate = event.value;
    change(&TaxFields::taxItems, std::move(items));
}

void TaxBloc::add(const TaxEvent::RemoveElement &event)
{
    if (event.index < 0 || event.index >= state().taxItems.size())
        return;
    TaxState next = withStatus(TaxStatus::loaded);
    // The rate moves between the lists within one new state. Removing index 1 from 19, 7, 0 shows
    // 19, 0 and appends 7 to deletedItems.
    next.deletedItems.append(next.taxItems.takeAt(event.index));
    emitState(std::move(next));
}

void TaxBloc::add(const TaxEvent::EditTax &)
{
    if (isSaving())
        return;
    if (!m_loaded) {
        // Saving the page's list now would replace rates the page never showed.
        emitState(stateWithStatus(
            state(), TaxStatus::error,
            QStringLiteral("Die Steuersätze konnten nicht geladen werden; bitte die Seite neu öffnen")));
        return;
    }
    // The rates as shown, and only those: a rate that is not sent is removed.
    save(newestShop().copyWith({.taxRates = state().taxItems}), QStringLiteral("EditTax"));
}

void TaxBloc::afterSaved()
{
    // The reload also resets savedItems and empties deletedItems.
    add(TaxEvent::LoadTax{});
}

} // namespace settings
