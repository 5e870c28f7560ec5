#include "part_repository/models/individual_part.h"

#include "cash_register_repository/models/receipt_position.h"
#include "part_repository/entities/individual_part_entity.h"

namespace {

bool sameLine(const std::shared_ptr<const ReceiptPosition> &a, const std::shared_ptr<const ReceiptPosition> &b)
{
    return a == b || (a && b && *a == *b);
}

} // namespace

bool IndividualPart::operator==(const IndividualPart &other) const
{
    return used == other.used && purchasePrice == other.purchasePrice && invoiceNumber == other.invoiceNumber &&
           jobNumber == other.jobNumber && shortId == other.shortId && individualPartId == other.individualPartId &&
           part == other.part && deliveryNote == other.deliveryNote && receiptPositionId == other.receiptPositionId &&
           sameLine(receiptPosition, other.receiptPosition);
}

bool IndividualPartEntity::operator==(const IndividualPartEntity &other) const
{
    return IndividualPart::fromEntity(*this) == IndividualPart::fromEntity(other);
}

IndividualPart IndividualPart::fromEntity(const IndividualPartEntity &entity)
{
    return {entity.used,           entity.purchasePrice, entity.invoiceNumber,
            entity.jobNumber,      entity.shortId,       entity.individualPartId,
            entity.part,           entity.deliveryNote,  entity.receiptPositionId,
            entity.receiptPosition};
}

IndividualPartEntity IndividualPart::toEntity() const
{
    return {used, purchasePrice, invoiceNumber,     jobNumber,      shortId, individualPartId,
            part, deliveryNote,  receiptPositionId, receiptPosition};
}
