#pragma once

#include <nlohmann/json_fwd.hpp>

#include "cash_register_repository/models/cash_movement.h"
#include "core/utils/data_backed.h"

class CashMovementEntity : public DataBacked<CashMovementData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError on a missing required key, a value of the wrong kind or an unreadable
    // time; there is no partial record.
    static CashMovementEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const CashMovementEntity &) const = default;
};
