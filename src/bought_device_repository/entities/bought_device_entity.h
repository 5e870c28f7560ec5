#pragma once

#include <nlohmann/json_fwd.hpp>

#include "bought_device_repository/models/bought_device.h"
#include "core/utils/data_backed.h"

class BoughtDeviceEntity : public DataBacked<BoughtDeviceData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError for a missing required key, a wrong type or a nested record that cannot
    // be read; "bought_device_number" requires "created_at".
    static BoughtDeviceEntity fromJson(const nlohmann::ordered_json &json);
    // The number and "created_at" are never written.
    nlohmann::ordered_json toJson() const;

    bool operator==(const BoughtDeviceEntity &) const = default;
};
