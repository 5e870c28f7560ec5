#pragma once

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "part_repository/models/individual_part.h"
#include "shop_repository/models/tax.h"

struct InvoicePositionEntity;

// The fields that the model and its wire entity share.
struct InvoicePositionFields {
    std::optional<QString> name;
    std::optional<QString> description;
    std::optional<QString> partNumber; // the part sold, when the line is a part
    double count = 0;
    double priceB2bNet = 0;
    double priceB2cGross = 0;
    std::optional<Tax> tax; // none counts as 19 % in the sums
    int invoicePositionIndex = 0;
    QList<IndividualPart> positionParts; // the serial-numbered pieces sold on this line

    bool operator==(const InvoicePositionFields &) const = default;
};

// One line of an invoice. Business invoices bill `priceB2bNet`, private ones `priceB2cGross`.
struct InvoicePosition : InvoicePositionFields {
    bool operator==(const InvoicePosition &) const = default;

    static InvoicePosition fromEntity(const InvoicePositionEntity &entity);
    InvoicePositionEntity toEntity() const;
};
Q_DECLARE_METATYPE(InvoicePosition)
