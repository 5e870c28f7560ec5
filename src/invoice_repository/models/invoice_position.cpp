#include "invoice_repository/models/invoice_position.h"

#include "invoice_repository/entities/invoice_position_entity.h"

InvoicePosition InvoicePosition::fromEntity(const InvoicePositionEntity &entity)
{
    return InvoicePosition{entity.name,  entity.description,          entity.partNumber,
                           entity.count, entity.priceB2bNet,          entity.priceB2cGross,
                           entity.tax,   entity.invoicePositionIndex, entity.positionParts};
}

InvoicePositionEntity InvoicePosition::toEntity() const
{
    return InvoicePositionEntity{name,          description, partNumber,           count,        priceB2bNet,
                                 priceB2cGross, tax,         invoicePositionIndex, positionParts};
}
