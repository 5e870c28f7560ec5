#include "features/signature_station/blocs/signature_state.h"

#include "core/bloc/replace_if_given.h"

namespace signature_station {

SignatureState SignatureState::copyWith(SignatureStatus next, SignatureChanges changes) const
{
    SignatureState state = *this;
    state.status = next;
    replaceIfGiven(state.jobsToSign, std::move(changes.jobsToSign));
    replaceIfGiven(state.message, std::move(changes.message));
    replaceIfGiven(state.offers, std::move(changes.offers));
    return state;
}

} // namespace signature_station
