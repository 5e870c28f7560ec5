#include "process_repository/models/process.h"

#include "process_repository/entities/process_entity.h"

Process Process::fromEntity(const ProcessEntity &entity)
{
    return {entity.processIndex, entity.name, entity.main, entity.important};
}

ProcessEntity Process::toEntity() const
{
    return {processIndex, name, main, important};
}
