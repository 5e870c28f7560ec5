#pragma once

#include <nlohmann/json_fwd.hpp>

#include "bought_device_repository/models/bought_device.h"

class BoughtDeviceEntity : public BoughtDeviceData {
public:
    BoughtDeviceEntity() = default;
    explicit BoughtDeviceEntity(BoughtDeviceData data)
        : BoughtDeviceData(std::move(data))
    {
    }

    // Throws wire::ReadError for a missing required key, a wrong type or a nested record that cannot
    // be read; "bought_device_number" requires "created_at".
    static BoughtDeviceEntity fromJson(const nlohmann::ordered_json &json);
    // The number and "created_at" are never written.
    nlohmann::ordered_json toJson() const;

    bool operator==(const BoughtDeviceEntity &) const = default;
};
