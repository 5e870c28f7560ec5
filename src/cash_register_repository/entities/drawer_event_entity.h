#pragma once

#include <nlohmann/json_fwd.hpp>

#include "cash_register_repository/models/drawer_event.h"

class DrawerEventEntity : public DrawerEventData {
public:
    DrawerEventEntity() = default;
    explicit DrawerEventEntity(DrawerEventData data)
        : DrawerEventData(std::move(data))
    {
    }

    // Throws wire::ReadError on a missing required key, a value of the wrong kind or an unreadable
    // time; there is no partial record.
    static DrawerEventEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const DrawerEventEntity &) const = default;
};
