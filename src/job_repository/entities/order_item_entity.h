#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/utils/data_backed.h"
#include "job_repository/models/order_item.h"

class OrderItemEntity : public DataBacked<OrderItemData> {
public:
    using DataBacked::DataBacked;

    // `nested`: read inside a job, where the item's own "job" is not read. Dates are moved to local
    // time; a missing creation time is now. Throws wire::ReadError on a value of the wrong type.
    static OrderItemEntity fromJson(const nlohmann::ordered_json &json, bool nested = false);
    nlohmann::ordered_json toJson() const;

    bool operator==(const OrderItemEntity &) const = default;
};
