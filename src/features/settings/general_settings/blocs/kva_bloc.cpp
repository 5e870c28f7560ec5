#include "features/settings/general_settings/blocs/kva_bloc.h"

namespace settings {

KVAState KVAState::copyWith(const Changes &changes) const
{
    KVAState next = *this;
    if (changes.status)
        next.status = *changes.status;
    if (changes.advancedKva)
        next.advancedKva = *changes.advancedKva;
    if (changes.message)
        next.message = changes.message;
    return next;
}

Shop buildKvaShop(const KVAState &state, const Shop &newest, const QString &footer, double cost)
{
    return newest.copyWith({.advancedKva = state.advancedKva, .kvaCost = cost, .kvaFooter = footer});
}

KVABloc::KVABloc(std::shared_ptr<ShopRepository> repository, Shop shop, CurrentShopSource currentShop, QObject *parent)
    : ShopSettingsBloc<KVAState>(QStringLiteral("KVABloc"), KVAState{.shop = shop, .advancedKva = shop.advancedKva},
                                 std::move(repository), std::move(currentShop), parent)
{
}

void KVABloc::add(const KVAEvent::SetAdvancedKva &event)
{
    emitState(state().copyWith({.advancedKva = event.advancedKva}));
}

void KVABloc::add(const KVAEvent::EditKVA &event)
{
    save(event.shop, QStringLiteral("EditKVA"));
}

} // namespace settings
