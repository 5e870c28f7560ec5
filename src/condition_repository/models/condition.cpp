#include "condition_repository/models/condition.h"

#include "condition_repository/entities/condition_entity.h"
#include "csv_import/csv_import_attribute.h"

Condition Condition::fromEntity(const ConditionEntity &entity)
{
    return {entity.conditionIndex, entity.name};
}

ConditionEntity Condition::toEntity() const
{
    return {conditionIndex, name};
}

QList<CsvImportAttribute> Condition::csvFields()
{
    return positionalCsvFields({
        requiredCsvColumn("Index", "condition_index", CsvImportAttributeType::integer),
        requiredCsvColumn("Bezeichnung", "name", CsvImportAttributeType::generic),
    });
}
