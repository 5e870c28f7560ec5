/*
 * Keeps one switch as an unsaved edit and stores it with a footer and a cost, which the caller
 * passes to the builder while the switch comes from the state.
 */
#include "features/settings/general_settings/blocs/kva_bloc.h"

namespace settings {

Shop buildKvaShop(const KVAState &state, const Shop &newest, const QString &footer, double cost)
{
    return newest.copyWith({.advancedKva = state.advancedKva, .kvaCost = cost, .kvaFooter = footer});
}

KVABloc::KVABloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop, QObject *parent)
    : ShopSettingsBloc<KVAState>(QStringLiteral("KVABloc"), KVAState(shop, {.advancedKva = shop.advancedKva}),
                                 std::move(repository), std::move(currentShop), parent)
{
}

void KVABloc::add(const KVAEvent::SetAdvancedKva &event)
{
    // Without the third argument the status would be left to change()'s default.
    change(&KVAFields::advancedKva, event.advancedKva, state().status);
}

void KVABloc::add(const KVAEvent::EditKVA &event)
{
    save(event.shop, QStringLiteral("EditKVA"));
}

} // namespace settings
