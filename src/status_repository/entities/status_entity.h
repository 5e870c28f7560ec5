#pragma once

#include <nlohmann/json_fwd.hpp>

#include "status_repository/models/status.h"

// A job status as the backend sends it.
struct StatusEntity : StatusFields {
    // Throws wire::ReadError for a missing required key, a wrong type, an unreadable colour or a type
    // index outside 0 to 7. Nested statuses are read by the same rules, to any depth.
    static StatusEntity fromJson(const nlohmann::ordered_json &json);
    // Always the fourteen keys, nulls included; the "_index" keys carry the direct nested index only.
    nlohmann::ordered_json toJson() const;

    bool operator==(const StatusEntity &) const = default;
};
