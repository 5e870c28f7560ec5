#include "csv_import/csv_import_attribute.h"

#include "core/bloc/replace_if_given.h"

CsvImportAttribute CsvImportAttribute::copyWith(const CsvImportAttributeChanges &changes) const
{
    CsvImportAttribute copy = *this;
    replaceIfGiven(copy.dataColumn, changes.dataColumn);
    replaceIfGiven(copy.secondaryAttribute, changes.secondaryAttribute);
    return copy;
}

QList<CsvImportAttribute> positionalCsvFields(std::initializer_list<CsvImportAttribute> attributes)
{
    QList<CsvImportAttribute> list;
    list.reserve(qsizetype(attributes.size()));
    for (const CsvImportAttribute &attribute : attributes) {
        list.append(attribute);
        list.last().dataColumn = int(list.size() - 1);
    }
    return list;
}

CsvImportAttribute requiredCsvColumn(const char *label, const char *key, CsvImportAttributeType type)
{
    return {.label = QString::fromUtf8(label), .key = QString::fromUtf8(key), .required = true, .type = type};
}

CsvImportAttribute optionalCsvColumn(const char *label, const char *key, CsvImportAttributeType type)
{
    return {.label = QString::fromUtf8(label), .key = QString::fromUtf8(key), .required = false, .type = type};
}
