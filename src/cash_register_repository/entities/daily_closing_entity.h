#pragma once

#include <nlohmann/json_fwd.hpp>

#include "cash_register_repository/models/daily_closing.h"
#include "core/utils/data_backed.h"

class DailyClosingEntity : public DataBacked<DailyClosingData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError on a missing required key, a value of the wrong kind or an unreadable
    // time; there is no partial record.
    static DailyClosingEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const DailyClosingEntity &) const = default;
};
