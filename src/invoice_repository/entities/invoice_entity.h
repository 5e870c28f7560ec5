#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/utils/data_backed.h"
#include "invoice_repository/models/invoice.h"

// The invoice as the backend sends it.
class InvoiceEntity : public DataBacked<InvoiceData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError for a missing or unreadable "date", a missing number, a nested customer,
    // line or payment that cannot be read; "paidoff" is read as "paid".
    static InvoiceEntity fromJson(const nlohmann::ordered_json &json);
    // The nineteen keys in wire order; the customer goes out only as "customer_number".
    nlohmann::ordered_json toJson() const;

    bool operator==(const InvoiceEntity &) const = default;
};
