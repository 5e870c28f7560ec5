#pragma once

#include <nlohmann/json_fwd.hpp>

#include "cash_register_repository/models/receipt_tax.h"
#include "core/utils/data_backed.h"

class ReceiptTaxEntity : public DataBacked<ReceiptTaxData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError on a missing required key or a value of the wrong kind.
    static ReceiptTaxEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const ReceiptTaxEntity &) const = default;
};
