#pragma once

#include <nlohmann/json_fwd.hpp>

#include "user_repository/models/work_contract.h"

// A work contract as the backend sends it.
struct WorkContractEntity : WorkContractFields {
    // Throws wire::ReadError for a missing required key or a wrong type.
    static WorkContractEntity fromJson(const nlohmann::ordered_json &json);
    // Every key but an empty id; an absent end date, note or pause limit is written as null.
    nlohmann::ordered_json toJson() const;
    // For logs; the notes are left out.
    QString toString() const;

    bool operator==(const WorkContractEntity &) const = default;
};
