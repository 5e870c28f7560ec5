#pragma once

#include "partner_repository/models/partner_configuration.h"

namespace authentication {

// Follow the partner connection topic: each message reloads the connections.
struct PartnerSubscribe {};

struct LoadPartnerConnections {};

// The partner page's switch: disconnects a connected partner, else starts its sign-in.
struct AddRemovePartner {
    PartnerConfiguration partner;
};

// Opens the partner's sign-in in the browser; the connection arrives later on the topic.
struct StartLogin {
    PartnerConfiguration partner;
};

struct RemovePartner {
    PartnerConfiguration partner;
};

} // namespace authentication
