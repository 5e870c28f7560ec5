#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/utils/data_backed.h"
#include "job_repository/models/job.h"

class JobEntity : public DataBacked<JobData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError when a value has another type than the record allows, here or in any
    // nested record: there is no partial job.
    static JobEntity fromJson(const nlohmann::ordered_json &json);
    // The body of create and update. "billing_status" only with `includeBillingStatus`; the backend's
    // own keys ("created_at" ... "calendar_events") never.
    nlohmann::ordered_json toJson(bool includeBillingStatus = false) const;

    bool operator==(const JobEntity &) const = default;
};
