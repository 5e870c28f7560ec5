#include "features/settings/general_settings/blocs/kva_bloc.h"

#include "shop_repository/shop_repository.h"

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
    : Bloc<KVAState>(QStringLiteral("KVABloc"), KVAState{.shop = shop, .advancedKva = shop.advancedKva}, parent)
    , m_repository(std::move(repository))
    , m_currentShop(std::move(currentShop))
{
}

void KVABloc::add(const KVAEvent::SetAdvancedKva &event)
{
    emitState(state().copyWith({.advancedKva = event.advancedKva}));
}

void KVABloc::add(const KVAEvent::EditKVA &event)
{
    if (m_saves.isRunning())
        return;
    run(onSave(event.shop), QStringLiteral("EditKVA"));
}

QCoro::Task<void> KVABloc::onSave(Shop shop)
{
    SingleRun::Run saving = m_saves.start();
    emitState(state().copyWith({.status = KVAStatus::loading}));
    try {
        co_await guard(m_repository->updateShopData(shop, false));
        saving.finish();
        emitState(state().copyWith({.status = KVAStatus::saved}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(state().copyWith({.status = KVAStatus::error, .message = text}));
    }
}

} // namespace settings
