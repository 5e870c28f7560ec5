/*
 * Compares pieces by value and converts them to and from their wire entity. Both types add no
 * fields to IndividualPartFields, so the conversion copies that shared base.
 */
#include "part_repository/models/individual_part.h"

#include "cash_register_repository/models/receipt_position.h"
#include "core/utils/shared_fields.h"
#include "part_repository/entities/individual_part_entity.h"

namespace {

bool sameLine(const std::shared_ptr<const ReceiptPosition> &a, const std::shared_ptr<const ReceiptPosition> &b)
{
    // The same line or two nulls are equal, one null is not; otherwise the contents decide.
    return a == b || (a && b && *a == *b);
}

} // namespace

// Written out because a defaulted comparison would compare the receipt line's address. A new field
// must be added here by hand.
bool IndividualPartFields::operator==(const IndividualPartFields &other) const
{
    return used == other.used && purchasePrice == other.purchasePrice && invoiceNumber == other.invoiceNumber &&
           jobNumber == other.jobNumber && shortId == other.shortId && individualPartId == other.individualPartId &&
           part == other.part && deliveryNote == other.deliveryNote && receiptPositionId == other.receiptPositionId &&
           sameLine(receiptPosition, other.receiptPosition);
}

IndividualPart IndividualPart::fromEntity(const IndividualPartEntity &entity)
{
    return fromSharedFields<IndividualPart, IndividualPartFields>(entity);
}

IndividualPartEntity IndividualPart::toEntity() const
{
    return fromSharedFields<IndividualPartEntity, IndividualPartFields>(*this);
}
