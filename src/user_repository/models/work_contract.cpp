#include "user_repository/models/work_contract.h"

#include "user_repository/entities/work_contract_entity.h"

WorkContract WorkContract::fromEntity(const WorkContractEntity &entity)
{
    WorkContract contract;
    static_cast<WorkContractFields &>(contract) = entity;
    return contract;
}

WorkContractEntity WorkContract::toEntity() const
{
    WorkContractEntity entity;
    static_cast<WorkContractFields &>(entity) = *this;
    return entity;
}
