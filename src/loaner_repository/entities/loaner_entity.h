#pragma once

#include <nlohmann/json_fwd.hpp>

#include "loaner_repository/models/loaner.h"

// The wire form of a loaner; nested as the loaner of a job.
struct LoanerEntity : LoanerFields {
    bool operator==(const LoanerEntity &) const = default;

    // Sorts the history newest first, whatever the order on the wire.
    static LoanerEntity fromJson(const nlohmann::ordered_json &json);
    // Never writes the holding job: the backend records it.
    nlohmann::ordered_json toJson() const;
};
