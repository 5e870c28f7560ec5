#include "features/authentication/blocs/partner_state.h"

#include <algorithm>

namespace authentication {

PartnerState PartnerState::copyWith(PartnerStatus nextStatus, std::optional<QString> nextMessage,
                                    std::optional<QList<PartnerConnection>> nextConnections) const
{
    PartnerState next = *this;
    next.status = nextStatus;
    next.previousPartnerConnections = partnerConnections;
    if (nextMessage)
        next.message = std::move(nextMessage);
    if (nextConnections)
        next.partnerConnections = std::move(*nextConnections);
    next.unopenedSignInAddress.reset();
    return next;
}

bool PartnerState::isConnected(const PartnerConfiguration &partner) const
{
    return std::any_of(partnerConnections.cbegin(), partnerConnections.cend(),
                       [&](const PartnerConnection &connection) { return connection.configuration == partner; });
}

} // namespace authentication
