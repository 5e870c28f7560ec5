#pragma once

#include <nlohmann/json_fwd.hpp>

#include "invoice_repository/models/invoice_position.h"

// The wire form of an invoice line. Its pieces are read wrapped ({"individual_part": {...}}) but
// written bare, as the backend expects.
struct InvoicePositionEntity : InvoicePositionFields {
    bool operator==(const InvoicePositionEntity &) const = default;

    // Throws wire::ReadError naming the key.
    static InvoicePositionEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
