#pragma once

#include <nlohmann/json_fwd.hpp>

#include "job_repository/models/order_item.h"

class OrderItemEntity : public OrderItemData {
public:
    OrderItemEntity() = default;
    explicit OrderItemEntity(OrderItemData data)
        : OrderItemData(std::move(data))
    {
    }

    // `nested`: read inside a job, where the item's own "job" is not read. Dates are moved to local
    // time; a missing creation time is now. Throws wire::ReadError on a value of the wrong type.
    static OrderItemEntity fromJson(const nlohmann::ordered_json &json, bool nested = false);
    nlohmann::ordered_json toJson() const;

    bool operator==(const OrderItemEntity &) const = default;
};
