#pragma once

#include <nlohmann/json_fwd.hpp>

#include "cash_register_repository/models/tss.h"
#include "core/utils/data_backed.h"

class TssEntity : public DataBacked<TssData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError on a missing required key, a value of the wrong kind or an unreadable
    // time; there is no partial record.
    static TssEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const TssEntity &) const = default;
};
