#pragma once

#include <nlohmann/json_fwd.hpp>

#include "cash_register_repository/models/receipt.h"
#include "core/utils/data_backed.h"

class ReceiptEntity : public DataBacked<ReceiptData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError on a missing required key, a value of the wrong kind or a list item
    // that is not an object; there is no partial receipt.
    static ReceiptEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const ReceiptEntity &) const = default;
};
