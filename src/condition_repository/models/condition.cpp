#include "condition_repository/models/condition.h"

#include "condition_repository/entities/condition_entity.h"

Condition Condition::fromEntity(const ConditionEntity &entity)
{
    return {entity.conditionIndex, entity.name};
}

ConditionEntity Condition::toEntity() const
{
    return {conditionIndex, name};
}
