#pragma once

#include <nlohmann/json_fwd.hpp>

#include "bought_device_repository/models/sold_device.h"

class SoldDeviceEntity : public SoldDeviceData {
public:
    SoldDeviceEntity() = default;
    explicit SoldDeviceEntity(SoldDeviceData data)
        : SoldDeviceData(std::move(data))
    {
    }

    // Throws wire::ReadError, also for a buyer or receipt line that cannot be read.
    static SoldDeviceEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const SoldDeviceEntity &) const = default;
};
