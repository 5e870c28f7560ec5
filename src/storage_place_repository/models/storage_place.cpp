/*
 * Maps storage places between model and wire entity and names the columns of their CSV import.
 */
#include "storage_place_repository/models/storage_place.h"

#include "csv_import/csv_import_attribute.h"
#include "storage_place_repository/entities/storage_place_entity.h"

StoragePlace StoragePlace::fromEntity(const StoragePlaceEntity &entity)
{
    // Filled by position: the model has jobNumber before allowedCategories, the entity after it.
    // Reordering either struct means changing both conversions.
    return {entity.storageIndex, entity.name, entity.jobNumber, entity.allowedCategories, entity.branchNumber};
}

StoragePlaceEntity StoragePlace::toEntity() const
{
    return {storageIndex, name, allowedCategories, jobNumber, branchNumber};
}

QList<CsvImportAttribute> StoragePlace::csvFields()
{
    // Order counts here: Index belongs to the first file column, Filial-Nummer to the fifth, and
    // an entry inserted between them shifts those after it.
    return positionalCsvFields({
        requiredCsvColumn("Index", "storage_index", CsvImportAttributeType::integer),
        requiredCsvColumn("Name", "name", CsvImportAttributeType::generic),
        optionalCsvColumn("Auftragsnummer", "connectedJob", CsvImportAttributeType::genericOptional),
        requiredCsvColumn("Erlaubte Gruppen", "allowed_categories", CsvImportAttributeType::kommaList),
        optionalCsvColumn("Filial-Nummer", "branch_number", CsvImportAttributeType::genericOptional),
    });
}
