#include "features/settings/general_settings/blocs/style_bloc.h"

#include "core/bloc/replace_if_given.h"
#include "shop_repository/shop_repository.h"

namespace settings {

namespace {

StyleState styleInitial(const Shop &shop)
{
    StyleState state;
    if (shop.shopDetails) {
        const ShopDetails &details = *shop.shopDetails;
        state.hasDetails = true;
        state.showRepeatTime = details.showRepeatTime;
        state.repeatColor = details.repeatColor;
        state.defaultToPublicHistory = details.defaultToPublicHistory;
        state.reducedColor = details.reducedColor;
        state.useStoragePlaces = details.useStoragePlaces;
        state.useBillingStatus = details.useBillingStatus;
        state.enableCustomerIdFields = details.enableCustomerIdFields;
        state.labelStyle = details.labelStyle;
    }
    state.enableNoPin = shop.enableNoPin;
    state.showImeiLabel = shop.showImeiLabel;
    state.kvaStyle = shop.kvaStyle;
    return state;
}

} // namespace

StyleState StyleState::copyWith(StyleStatus nextStatus, const Changes &changes) const
{
    StyleState next = *this;
    next.status = nextStatus;
    replaceIfGiven(next.showRepeatTime, changes.showRepeatTime);
    replaceIfGiven(next.repeatColor, changes.repeatColor);
    replaceIfGiven(next.defaultToPublicHistory, changes.defaultToPublicHistory);
    replaceIfGiven(next.reducedColor, changes.reducedColor);
    replaceIfGiven(next.useStoragePlaces, changes.useStoragePlaces);
    replaceIfGiven(next.useBillingStatus, changes.useBillingStatus);
    replaceIfGiven(next.enableCustomerIdFields, changes.enableCustomerIdFields);
    replaceIfGiven(next.enableNoPin, changes.enableNoPin);
    replaceIfGiven(next.labelStyle, changes.labelStyle);
    replaceIfGiven(next.kvaStyle, changes.kvaStyle);
    next.savedStore = changes.savedStore;
    replaceIfGiven(next.message, changes.message);
    return next;
}

bool StyleState::operator==(const StyleState &other) const
{
    return status == other.status && showRepeatTime == other.showRepeatTime && repeatColor == other.repeatColor &&
           defaultToPublicHistory == other.defaultToPublicHistory && reducedColor == other.reducedColor &&
           useStoragePlaces == other.useStoragePlaces && useBillingStatus == other.useBillingStatus &&
           enableCustomerIdFields == other.enableCustomerIdFields && enableNoPin == other.enableNoPin &&
           showImeiLabel == other.showImeiLabel && labelStyle == other.labelStyle && kvaStyle == other.kvaStyle &&
           hasDetails == other.hasDetails && message == other.message;
}

Shop buildStyleShop(const StyleState &state, const Shop &current)
{
    // The label flag is not this page's: it stays as the current shop has it.
    Shop shop = current.copyWith({.enableNoPin = state.enableNoPin, .kvaStyle = state.kvaStyle});
    if (current.shopDetails) {
        shop.shopDetails = current.shopDetails->copyWith({.showRepeatTime = state.showRepeatTime,
                                                          .repeatColor = state.repeatColor,
                                                          .useStoragePlaces = state.useStoragePlaces,
                                                          .useBillingStatus = state.useBillingStatus,
                                                          .reducedColor = state.reducedColor,
                                                          .labelStyle = state.labelStyle,
                                                          .defaultToPublicHistory = state.defaultToPublicHistory,
                                                          .enableCustomerIdFields = state.enableCustomerIdFields});
    }
    return shop;
}

StyleBloc::StyleBloc(std::shared_ptr<ShopRepository> repository, const Shop &shop, CurrentShopSource currentShop,
                     QObject *parent)
    : Bloc<StyleState>(QStringLiteral("StyleBloc"), styleInitial(shop), parent)
    , m_repository(std::move(repository))
    , m_shop(shop)
    , m_currentShop(std::move(currentShop))
{
}

void StyleBloc::change(const StyleState::Changes &changes)
{
    emitState(state().copyWith(StyleStatus::loaded, changes));
}

void StyleBloc::add(const StyleEvent::ChangeRepeatTime &event)
{
    change({.showRepeatTime = event.value});
}
void StyleBloc::add(const StyleEvent::ChangeStoragePlaces &event)
{
    change({.useStoragePlaces = event.value});
}
void StyleBloc::add(const StyleEvent::ChangeUseBillingStatus &event)
{
    change({.useBillingStatus = event.value});
}
void StyleBloc::add(const StyleEvent::ChangeEnableCustomerIdFields &event)
{
    change({.enableCustomerIdFields = event.value});
}
void StyleBloc::add(const StyleEvent::ChangeDefaultToPublicHistory &event)
{
    change({.defaultToPublicHistory = event.value});
}
void StyleBloc::add(const StyleEvent::ChangeReducedColor &event)
{
    change({.reducedColor = event.value});
}
void StyleBloc::add(const StyleEvent::ChangeEnableNoCode &event)
{
    change({.enableNoPin = event.value});
}
void StyleBloc::add(const StyleEvent::ChangeEtikettStyle &event)
{
    change({.labelStyle = event.value});
}
void StyleBloc::add(const StyleEvent::ChangeKVAStyle &event)
{
    change({.kvaStyle = event.value});
}
void StyleBloc::add(const StyleEvent::ChangeRepeatColor &event)
{
    change({.repeatColor = event.color});
}

void StyleBloc::add(const StyleEvent::EditStyle &event)
{
    if (m_saves.isRunning())
        return;
    run(onSave(event.shop), QStringLiteral("EditStyle"));
}

QCoro::Task<void> StyleBloc::onSave(Shop shop)
{
    SingleRun::Run saving = m_saves.start();
    emitState(state().copyWith(StyleStatus::loading));
    try {
        co_await guard(m_repository->updateShopData(shop, false));
        saving.finish();
        emitState(state().copyWith(StyleStatus::saved, {.savedStore = shop}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        saving.finish();
        const QString text = logError(QString(), error);
        emitState(state().copyWith(StyleStatus::error, {.message = text}));
    }
}

StyleState StyleState::copyWith(StyleStatus nextStatus) const
{
    return copyWith(nextStatus, Changes{});
}

} // namespace settings
