#pragma once

#include <nlohmann/json_fwd.hpp>

#include "cash_register_repository/models/tss.h"

class TssEntity : public TssData {
public:
    TssEntity() = default;
    explicit TssEntity(TssData data)
        : TssData(std::move(data))
    {
    }

    // Throws wire::ReadError on a missing required key, a value of the wrong kind or an unreadable
    // time; there is no partial record.
    static TssEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const TssEntity &) const = default;
};
