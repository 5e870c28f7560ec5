#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/utils/data_backed.h"
#include "kva_repository/models/kva.h"

// On the wire the groups are flat lists of positions whose "index" names their group.
class KvaEntity : public DataBacked<KvaData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError on a missing required key or a value of the wrong type.
    static KvaEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const KvaEntity &) const = default;
};
