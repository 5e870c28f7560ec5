#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/utils/data_backed.h"
#include "customer_repository/models/customer.h"

// The customer as the backend sends it. Reading never fails on a missing key, only on a value of the
// wrong type (wire::ReadError).
class CustomerEntity : public DataBacked<CustomerData> {
public:
    using DataBacked::DataBacked;

    static CustomerEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;

    // Any known spelling of a customer or supplier category, in any case, to "Kunde" or "Lieferant".
    static QString normaliseCategory(const QString &category);

    bool operator==(const CustomerEntity &) const = default;
};
