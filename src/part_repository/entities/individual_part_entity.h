#pragma once

#include <nlohmann/json_fwd.hpp>

#include "part_repository/models/individual_part.h"

// The wire form of an individual part. Reading needs the whole part object; writing sends only its
// "part_number", and never the short id.
struct IndividualPartEntity : IndividualPartFields {
    bool operator==(const IndividualPartEntity &) const = default;

    static IndividualPartEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
