#include "loaner_repository/models/loaner.h"

#include "loaner_repository/entities/loaner_entity.h"

QString Loaner::toString() const
{
    return name + QStringLiteral("   ") + device.model + QStringLiteral("   ") + imei;
}

Loaner Loaner::fromEntity(const LoanerEntity &entity)
{
    return {entity.loanerId, entity.name, entity.imei, entity.device, entity.jobNumber, entity.history};
}

LoanerEntity Loaner::toEntity() const
{
    return {loanerId, name, imei, device, jobNumber, history};
}
