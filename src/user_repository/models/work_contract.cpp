#include "user_repository/models/work_contract.h"

#include "core/utils/shared_fields.h"
#include "user_repository/entities/work_contract_entity.h"

WorkContract WorkContract::fromEntity(const WorkContractEntity &entity)
{
    return fromSharedFields<WorkContract, WorkContractFields>(entity);
}

WorkContractEntity WorkContract::toEntity() const
{
    return fromSharedFields<WorkContractEntity, WorkContractFields>(*this);
}
