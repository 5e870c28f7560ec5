#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/utils/data_backed.h"
#include "maintenance_repository/models/maintenance.h"

// The wire form of a maintenance contract; nested as the contract of a job.
class MaintenanceEntity : public DataBacked<MaintenanceData> {
public:
    using DataBacked::DataBacked;

    bool operator==(const MaintenanceEntity &) const = default;

    // "repeat_interval" may be a real number; it is truncated to whole days.
    static MaintenanceEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
