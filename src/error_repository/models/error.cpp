#include "error_repository/models/error.h"

#include "error_repository/entities/error_entity.h"

Error Error::fromEntity(const ErrorEntity &entity)
{
    return {entity.errorIndex, entity.name, entity.description};
}

ErrorEntity Error::toEntity() const
{
    return {errorIndex, name, description};
}
