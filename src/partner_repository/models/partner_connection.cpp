#include "partner_repository/models/partner_connection.h"

#include "partner_repository/entities/partner_connection_entity.h"

PartnerConnection PartnerConnection::fromEntity(const PartnerConnectionEntity &entity)
{
    PartnerConnection connection;
    static_cast<PartnerConnectionFields &>(connection) = entity;
    return connection;
}

PartnerConnectionEntity PartnerConnection::toEntity() const
{
    PartnerConnectionEntity entity;
    static_cast<PartnerConnectionFields &>(entity) = *this;
    return entity;
}
