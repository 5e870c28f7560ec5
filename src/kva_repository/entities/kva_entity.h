#pragma once

#include <nlohmann/json_fwd.hpp>

#include "kva_repository/models/kva.h"

// On the wire the groups are flat lists of positions whose "index" names their group.
class KvaEntity : public KvaData {
public:
    KvaEntity() = default;
    explicit KvaEntity(KvaData data)
        : KvaData(std::move(data))
    {
    }

    // Throws wire::ReadError on a missing required key or a value of the wrong type.
    static KvaEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const KvaEntity &) const = default;
};
