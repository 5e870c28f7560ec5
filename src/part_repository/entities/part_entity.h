#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QString>

#include "core/utils/data_backed.h"
#include "part_repository/models/part.h"

// The wire form of a part. Stock count and availability are the backend's and never written. The
// SKU is the entity's alone: the entity of a model has none, so written parts always carry "sku" null.
class PartEntity : public DataBacked<PartData> {
public:
    using DataBacked::DataBacked;

    std::optional<QString> sku;

    bool operator==(const PartEntity &) const = default;

    static PartEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
