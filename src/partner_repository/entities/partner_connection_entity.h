#pragma once

#include <nlohmann/json_fwd.hpp>

#include "partner_repository/models/partner_connection.h"

// A partner connection as the backend sends it.
struct PartnerConnectionEntity : PartnerConnectionFields {
    // Throws wire::ReadError for a use case the program does not know and for missing or unreadable
    // expiry dates. A missing user or connection id reads as "will be added later".
    static PartnerConnectionEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const PartnerConnectionEntity &) const = default;
};
