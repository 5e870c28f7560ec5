#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QList>
#include <QString>

#include "part_repository/models/individual_part.h"
#include "shop_repository/models/tax.h"

// The wire form of an invoice line. Its pieces are read wrapped ({"individual_part": {...}}) but
// written bare, as the backend expects.
struct InvoicePositionEntity {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> partNumber;
    double count = 0;
    double priceB2bNet = 0;
    double priceB2cGross = 0;
    std::optional<Tax> tax;
    int invoicePositionIndex = 0;
    QList<IndividualPart> positionParts;

    bool operator==(const InvoicePositionEntity &) const = default;

    // Throws wire::ReadError naming the key.
    static InvoicePositionEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
