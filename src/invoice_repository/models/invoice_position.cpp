/*
 * Converts an invoice line between model and entity by way of the shared InvoicePositionFields, so
 * both directions cover the same fields.
 */
#include "invoice_repository/models/invoice_position.h"

#include "core/utils/shared_fields.h"
#include "invoice_repository/entities/invoice_position_entity.h"

InvoicePosition InvoicePosition::fromEntity(const InvoicePositionEntity &entity)
{
    return fromSharedFields<InvoicePosition, InvoicePositionFields>(entity);
}

InvoicePositionEntity InvoicePosition::toEntity() const
{
    return fromSharedFields<InvoicePositionEntity, InvoicePositionFields>(*this);
}
