/*
 * Converts a repair error to and from its wire entity and lists its import columns; both
 * conversions keep an absent description absent.
 */
#include "error_repository/models/error.h"

#include "csv_import/csv_import_attribute.h"
#include "error_repository/entities/error_entity.h"

Error Error::fromEntity(const ErrorEntity &entity)
{
    // Positional, so both structs must declare their members in the same order.
    return {entity.errorIndex, entity.name, entity.description};
}

ErrorEntity Error::toEntity() const
{
    return {errorIndex, name, description};
}

QList<CsvImportAttribute> Error::csvFields()
{
    return positionalCsvFields({
        requiredCsvColumn("Index", "error_index", CsvImportAttributeType::integer),
        requiredCsvColumn("Bezeichnung", "name", CsvImportAttributeType::generic),
        optionalCsvColumn("Beschreibung", "description", CsvImportAttributeType::generic),
    });
}
