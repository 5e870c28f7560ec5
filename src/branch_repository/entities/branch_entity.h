#pragma once

#include <nlohmann/json_fwd.hpp>

#include "branch_repository/models/branch.h"
#include "core/utils/data_backed.h"

class BranchEntity : public DataBacked<BranchData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError for a missing required key (also "users"), a wrong type or a worker that
    // cannot be read.
    static BranchEntity fromJson(const nlohmann::ordered_json &json);
    // Always all twelve keys; workers without password and permissions.
    nlohmann::ordered_json toJson() const;

    bool operator==(const BranchEntity &) const = default;
};
