#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "part_repository/models/individual_part.h"
#include "shop_repository/models/tax.h"

// One line of an invoice. Wire record and model at once.
struct InvoicePosition {
    std::optional<QString> name;
    std::optional<QString> description;
    // The part sold, when the line is a part.
    std::optional<QString> partNumber;
    double count = 0;
    double priceB2bNet = 0;   // unit price of business invoices
    double priceB2cGross = 0; // unit price for private customers
    std::optional<Tax> tax;
    // Orders the lines; generated lines are numbered 10, 20, 30 ...
    int invoicePositionIndex = 0;
    // The serial-numbered pieces sold on this line.
    QList<IndividualPart> positionParts;

    bool operator==(const InvoicePosition &) const = default;

    // The backend wraps each piece as {"individual_part": {...}}. Throws wire::ReadError.
    static InvoicePosition fromJson(const nlohmann::ordered_json &json);
    // Each piece is written in its own wire form, not wrapped: the read and the written list differ.
    nlohmann::ordered_json toJson() const;
};

Q_DECLARE_METATYPE(InvoicePosition)
