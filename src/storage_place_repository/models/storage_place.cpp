#include "storage_place_repository/models/storage_place.h"

#include "csv_import/csv_import_attribute.h"
#include "storage_place_repository/entities/storage_place_entity.h"

StoragePlace StoragePlace::fromEntity(const StoragePlaceEntity &entity)
{
    return {entity.storageIndex, entity.name, entity.jobNumber, entity.allowedCategories, entity.branchNumber};
}

StoragePlaceEntity StoragePlace::toEntity() const
{
    return {storageIndex, name, allowedCategories, jobNumber, branchNumber};
}

QList<CsvImportAttribute> StoragePlace::csvFields()
{
    return positionalCsvFields({
        {.label = QStringLiteral("Index"),
         .key = QStringLiteral("storage_index"),
         .required = true,
         .type = CsvImportAttributeType::integer},
        {.label = QStringLiteral("Name"),
         .key = QStringLiteral("name"),
         .required = true,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Auftragsnummer"),
         .key = QStringLiteral("connectedJob"),
         .required = false,
         .type = CsvImportAttributeType::genericOptional},
        {.label = QStringLiteral("Erlaubte Gruppen"),
         .key = QStringLiteral("allowed_categories"),
         .required = true,
         .type = CsvImportAttributeType::kommaList},
        {.label = QStringLiteral("Filial-Nummer"),
         .key = QStringLiteral("branch_number"),
         .required = false,
         .type = CsvImportAttributeType::genericOptional},
    });
}
