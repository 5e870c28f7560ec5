#pragma once

#include <nlohmann/json_fwd.hpp>

#include "cash_register_repository/models/receipt_tax.h"

class ReceiptTaxEntity : public ReceiptTaxData {
public:
    ReceiptTaxEntity() = default;
    explicit ReceiptTaxEntity(ReceiptTaxData data)
        : ReceiptTaxData(std::move(data))
    {
    }

    // Throws wire::ReadError on a missing required key or a value of the wrong kind.
    static ReceiptTaxEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const ReceiptTaxEntity &) const = default;
};
