#include "error_repository/models/error.h"

#include "csv_import/csv_import_attribute.h"
#include "error_repository/entities/error_entity.h"

Error Error::fromEntity(const ErrorEntity &entity)
{
    return {entity.errorIndex, entity.name, entity.description};
}

ErrorEntity Error::toEntity() const
{
    return {errorIndex, name, description};
}

QList<CsvImportAttribute> Error::csvFields()
{
    return positionalCsvFields({
        {.label = QStringLiteral("Index"),
         .key = QStringLiteral("error_index"),
         .required = true,
         .type = CsvImportAttributeType::integer},
        {.label = QStringLiteral("Bezeichnung"),
         .key = QStringLiteral("name"),
         .required = true,
         .type = CsvImportAttributeType::generic},
        {.label = QStringLiteral("Beschreibung"),
         .key = QStringLiteral("description"),
         .required = false,
         .type = CsvImportAttributeType::generic},
    });
}
