#pragma once

// A receipt line nests the individual parts it hands out and the bought device it sells, and each of
// those nests the line again; the part package, the bought devices and the till all read and write
// the line. So the line and the sale it may carry are defined together here, inline and used from
// headers: no shared library then has to link another both ways.

#include <memory>
#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

#include "cash_register_repository/models/reference_domain.h"
#include "core/utils/data_backed.h"
#include "customer_repository/models/customer.h"
#include "part_repository/models/individual_part.h"
#include "part_repository/models/part.h"

struct ReceiptPosition;
struct ReceiptPositionEntity;
class SoldDeviceEntity;

struct SoldDeviceData {
    QString soldDeviceId; // empty for a sale not stored yet
    QString boughtDeviceId;
    std::optional<QString> buyerCustomerNumber;
    double price = 0;
    std::optional<Customer> buyer;
    // The receipt line of a till sale. The line holds its sale, so the sale holds the line behind a
    // pointer; the line is immutable and compared by value.
    std::optional<QString> receiptPositionId;
    std::shared_ptr<const ReceiptPosition> receiptPosition;

    // Defined below the receipt line, which it compares.
    inline bool operator==(const SoldDeviceData &other) const;
};

// The resale of a bought device, by the sale screen or through a till receipt line.
class SoldDevice : public EntityBacked<SoldDevice, SoldDeviceData, SoldDeviceEntity> {
public:
    using EntityBacked::EntityBacked;

    SoldDevice copyWith(std::optional<double> newPrice = std::nullopt) const
    {
        SoldDevice copy = *this;
        if (newPrice)
            copy.price = *newPrice;
        return copy;
    }

    bool operator==(const SoldDevice &) const = default;
};

Q_DECLARE_METATYPE(SoldDevice)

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
    // The second-hand device this line sells. Written at the line's unit price; the sale held here
    // keeps its own price.
    std::optional<SoldDevice> soldDevice;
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

inline bool SoldDeviceData::operator==(const SoldDeviceData &other) const
{
    const bool sameLine = receiptPosition == other.receiptPosition ||
                          (receiptPosition && other.receiptPosition && *receiptPosition == *other.receiptPosition);
    return soldDeviceId == other.soldDeviceId && boughtDeviceId == other.boughtDeviceId &&
           buyerCustomerNumber == other.buyerCustomerNumber && price == other.price && buyer == other.buyer &&
           receiptPositionId == other.receiptPositionId && sameLine;
}
