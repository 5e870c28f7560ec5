#pragma once

// A receipt line and the individual parts it hands out nest each other, and both the part package
// and the till read and write the line. So the line is defined inline here and used from headers:
// neither shared library then has to link the other both ways.

#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "cash_register_repository/models/reference_domain.h"
#include "core/json/raw_record.h"
#include "part_repository/models/individual_part.h"
#include "part_repository/models/part.h"

struct ReceiptPositionEntity;

// One line of a till receipt. Prices are gross; the tax rate is a percentage (19 means 19 %).
struct ReceiptPosition {
    QString receiptPositionId; // empty until the backend stored it
    QString receiptNumber;     // empty until the backend stored it
    double quantity = 0;       // fractions allowed
    QString name;
    double unitPrice = 0;
    double totalPrice = 0;
    double taxRate = 0;
    std::optional<QString> reference;
    std::optional<ReferenceDomain> referenceDomain;
    // The catalogue part the till sells with this line; model only, never read or written.
    std::optional<Part> part;
    // The second-hand device this line sells, kept as sent until the bought-device record is
    // available here. Written with its "price" replaced by the line's unit price.
    std::optional<RawRecord> soldDevice;
    QList<IndividualPart> individualParts;

    bool operator==(const ReceiptPosition &) const = default;

    ReceiptPosition copyWith(std::optional<QString> receiptPositionId = {}, std::optional<double> quantity = {},
                             std::optional<double> unitPrice = {}, std::optional<double> totalPrice = {},
                             std::optional<QList<IndividualPart>> individualParts = {}) const
    {
        ReceiptPosition copy = *this;
        if (receiptPositionId)
            copy.receiptPositionId = *receiptPositionId;
        if (quantity)
            copy.quantity = *quantity;
        if (unitPrice)
            copy.unitPrice = *unitPrice;
        if (totalPrice)
            copy.totalPrice = *totalPrice;
        if (individualParts)
            copy.individualParts = *individualParts;
        return copy;
    }

    // Defined with the entity (receipt_position_entity.h).
    static inline ReceiptPosition fromEntity(const ReceiptPositionEntity &entity);
    inline ReceiptPositionEntity toEntity() const;
};
Q_DECLARE_METATYPE(ReceiptPosition)
