#pragma once

#include <nlohmann/json_fwd.hpp>

#include "cash_register_repository/models/receipt_payment.h"
#include "core/utils/data_backed.h"

class ReceiptPaymentEntity : public DataBacked<ReceiptPaymentData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError on a missing required key or a value of the wrong kind.
    static ReceiptPaymentEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    bool operator==(const ReceiptPaymentEntity &) const = default;
};
