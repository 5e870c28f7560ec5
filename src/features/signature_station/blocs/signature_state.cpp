#include "features/signature_station/blocs/signature_state.h"

namespace signature_station {

SignatureState SignatureState::copyWith(SignatureStatus next, SignatureChanges changes) const
{
    SignatureState state = *this;
    state.status = next;
    if (changes.jobsToSign)
        state.jobsToSign = std::move(*changes.jobsToSign);
    if (changes.message)
        state.message = std::move(changes.message);
    if (changes.offers)
        state.offers = std::move(*changes.offers);
    return state;
}

} // namespace signature_station
