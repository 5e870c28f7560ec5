#pragma once

#include <nlohmann/json_fwd.hpp>

#include "device_repository/models/device.h"

// The wire form of a catalogue device; nested in parts, loaners, maintenance contracts and jobs.
struct DeviceEntity : DeviceFields {
    bool operator==(const DeviceEntity &) const = default;

    // "tags" may come as a list or as one text such as "{Akku, Display}" (split at ", ").
    static DeviceEntity fromJson(const nlohmann::ordered_json &json);
    // Leaves out error prices that carry no price, and "device_id" while it is empty.
    nlohmann::ordered_json toJson() const;
};
