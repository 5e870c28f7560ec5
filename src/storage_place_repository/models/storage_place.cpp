#include "storage_place_repository/models/storage_place.h"

#include "storage_place_repository/entities/storage_place_entity.h"

StoragePlace StoragePlace::fromEntity(const StoragePlaceEntity &entity)
{
    return {entity.storageIndex, entity.name, entity.jobNumber, entity.allowedCategories, entity.branchNumber};
}

StoragePlaceEntity StoragePlace::toEntity() const
{
    return {storageIndex, name, allowedCategories, jobNumber, branchNumber};
}
