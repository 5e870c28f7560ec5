#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

#include "job_repository/models/delivery_target.h"

// A delivery note written when a device is sent off.
struct DeliveryNote {
    QString deliveryNoteId; // empty until the backend stored it
    DeliveryTarget deliveryTarget;
    QString goal;
    QString details;

    // Throws wire::ReadError on a missing required key or a value of the wrong type.
    static DeliveryNote fromJson(const nlohmann::ordered_json &json);
    // The target goes out twice: its id under "delivery_target_id" and the whole object.
    nlohmann::ordered_json toJson() const;

    bool operator==(const DeliveryNote &) const = default;
};
