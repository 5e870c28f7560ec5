/*
 * Converts a process between its model and wire form and describes its columns for the CSV import.
 */
#include "process_repository/models/process.h"

#include "csv_import/csv_import_attribute.h"
#include "process_repository/entities/process_entity.h"

Process Process::fromEntity(const ProcessEntity &entity)
{
    // Filled by position: the order must follow the member declarations. Swapping the two flags
    // would still compile.
    return {entity.processIndex, entity.name, entity.main, entity.important};
}

ProcessEntity Process::toEntity() const
{
    return {processIndex, name, main, important};
}

QList<CsvImportAttribute> Process::csvFields()
{
    // The order is the file's layout: index, name, main flag, important flag. Moving an entry
    // makes it read another column.
    return positionalCsvFields({
        requiredCsvColumn("Index", "process_index", CsvImportAttributeType::integer),
        requiredCsvColumn("Bezeichnung", "name", CsvImportAttributeType::generic),
        {.label = QStringLiteral("Standard"),
         .hint = QStringLiteral("Achten Sie darauf, dass Sie genau eine Auftragsabwicklung mit \"ja\" als "
                                "Standardabwicklung kennzeichnen"),
         .key = QStringLiteral("main"),
         .required = true,
         .type = CsvImportAttributeType::boolean,
         .secondaryAttribute = CsvSecondaryImportAttribute::singular},
        requiredCsvColumn("Wichtig", "important", CsvImportAttributeType::boolean),
    });
}
