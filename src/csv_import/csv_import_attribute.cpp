#include "csv_import/csv_import_attribute.h"

CsvImportAttribute CsvImportAttribute::copyWith(const CsvImportAttributeChanges &changes) const
{
    CsvImportAttribute copy = *this;
    if (changes.dataColumn)
        copy.dataColumn = *changes.dataColumn;
    if (changes.secondaryAttribute)
        copy.secondaryAttribute = *changes.secondaryAttribute;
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
