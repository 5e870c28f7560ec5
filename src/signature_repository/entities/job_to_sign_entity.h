#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/utils/data_backed.h"
#include "signature_repository/models/job_to_sign.h"

class JobToSignEntity : public DataBacked<JobToSignData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError, also for a "request_type" outside 0 to 3 and for nested records that
    // cannot be read.
    static JobToSignEntity fromJson(const nlohmann::ordered_json &json);
    // Customer and device go out by their keys; no "job_to_sign_id" while it is empty.
    nlohmann::ordered_json toJson() const;

    bool operator==(const JobToSignEntity &) const = default;
};
