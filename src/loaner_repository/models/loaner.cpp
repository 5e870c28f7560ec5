/*
 * Converts between the loaner model and its wire entity through the LoanerFields base they share,
 * and builds the loaner's one-line text.
 */
#include "loaner_repository/models/loaner.h"

#include "core/utils/shared_fields.h"
#include "loaner_repository/entities/loaner_entity.h"

QString Loaner::toString() const
{
    return name + QStringLiteral("   ") + device.model + QStringLiteral("   ") + imei;
}

Loaner Loaner::fromEntity(const LoanerEntity &entity)
{
    return fromSharedFields<Loaner, LoanerFields>(entity);
}

LoanerEntity Loaner::toEntity() const
{
    return fromSharedFields<LoanerEntity, LoanerFields>(*this);
}
