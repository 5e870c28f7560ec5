/*
 * Converts between model and wire entity by way of their common base PartnerConnectionFields, so a
 * field added there needs no change here.
 */
#include "partner_repository/models/partner_connection.h"

#include "core/utils/shared_fields.h"
#include "partner_repository/entities/partner_connection_entity.h"

PartnerConnection PartnerConnection::fromEntity(const PartnerConnectionEntity &entity)
{
    return fromSharedFields<PartnerConnection, PartnerConnectionFields>(entity);
}

PartnerConnectionEntity PartnerConnection::toEntity() const
{
    return fromSharedFields<PartnerConnectionEntity, PartnerConnectionFields>(*this);
}
