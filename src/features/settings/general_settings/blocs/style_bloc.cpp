/*
 * Keeps the style settings of one shop while they are edited and sends them off on request. The
 * opening state is copied out of the shop, and change events then set single fields through the
 * base class. Saving takes two steps: buildStyleShop lays the edited fields over the current shop,
 * and EditStyle carries a finished record into save(). ShopSettingsBloc obtains its status and
 * saved states through the overrides withStatus and savedState.
 */
#include "features/settings/general_settings/blocs/style_bloc.h"

#include "core/bloc/replace_if_given.h"

namespace settings {

namespace {

StyleState styleInitial(const Shop &shop)
{
    StyleState state;
    state.shop = shop;
    // The settings come from two places. Those in the optional details record can be read only
    // when it exists; without it they keep the defaults of StyleState, such as labelStyle 1, and
    // hasDetails stays false. The three below the block sit on the shop itself and are read either
    // way.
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
    // Assigned even when empty, so a saved shop lasts for one state only. The message goes through
    // replaceIfGiven instead, so a copy made without a message does not assign an empty one here.
    next.savedStore = changes.savedStore;
    replaceIfGiven(next.message, changes.message);
    return next;
}

bool StyleState::operator==(const StyleState &other) const
{
    // Two states that differ only in savedStore compare equal. A new setting must be added here as
    // well, or a change to it goes unnoticed by comparisons.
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
    // Tests the details of the current shop and not hasDetails, which tells only how things stood
    // when the page opened. Starting from the current record keeps edits made elsewhere: if
    // showImeiLabel was false at opening and has since become true, the result carries true.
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
    : ShopSettingsBloc<StyleState>(QStringLiteral("StyleBloc"), styleInitial(shop), std::move(repository),
                                   std::move(currentShop), parent)
{
}

StyleState StyleBloc::withStatus(StyleStatus status) const
{
    return state().copyWith(status);
}

StyleState StyleBloc::savedState(const Shop &sent, const Shop &) const
{
    // Keeps the shop as it was sent and ignores the second argument, the stored one.
    return state().copyWith(StyleStatus::saved, {.savedStore = sent});
}

void StyleBloc::add(const StyleEvent::ChangeRepeatTime &event)
{
    change(&StyleState::showRepeatTime, event.value);
}
void StyleBloc::add(const StyleEvent::ChangeStoragePlaces &event)
{
    change(&StyleState::useStoragePlaces, event.value);
}
void StyleBloc::add(const StyleEvent::ChangeUseBillingStatus &event)
{
    change(&StyleState::useBillingStatus, event.value);
}
void StyleBloc::add(const StyleEvent::ChangeEnableCustomerIdFields &event)
{
    change(&StyleState::enableCustomerIdFields, event.value);
}
void StyleBloc::add(const StyleEvent::ChangeDefaultToPublicHistory &event)
{
    change(&StyleState::defaultToPublicHistory, event.value);
}
void StyleBloc::add(const StyleEvent::ChangeReducedColor &event)
{
    change(&StyleState::reducedColor, event.value);
}
void StyleBloc::add(const StyleEvent::ChangeEnableNoCode &event)
{
    // The event says code and the field says pin, but both mean this one setting;
    // ChangeEtikettStyle and labelStyle are paired in the same way.
    change(&StyleState::enableNoPin, event.value);
}
void StyleBloc::add(const StyleEvent::ChangeEtikettStyle &event)
{
    change(&StyleState::labelStyle, event.value);
}
void StyleBloc::add(const StyleEvent::ChangeKVAStyle &event)
{
    change(&StyleState::kvaStyle, event.value);
}
void StyleBloc::add(const StyleEvent::ChangeRepeatColor &event)
{
    change(&StyleState::repeatColor, event.color);
}

void StyleBloc::add(const StyleEvent::EditStyle &event)
{
    // The shop in the event is sent as it is. Edited fields are not merged in here, so the sender
    // has to build the record from the state first.
    save(event.shop, QStringLiteral("EditStyle"));
}

StyleState StyleState::copyWith(StyleStatus nextStatus) const
{
    // Empty changes clear savedStore, which is how withStatus drops the saved shop from the states
    // that follow a save.
    return copyWith(nextStatus, Changes{});
}

} // namespace settings
