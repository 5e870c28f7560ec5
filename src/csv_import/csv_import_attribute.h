#pragma once

#include <initializer_list>
#include <optional>

#include <QList>
#include <QMetaType>
#include <QString>

// How the cells of a column are read (see parseCsvValue). `boolean` stands for the import's "bool".
enum class CsvImportAttributeType {
    generic,
    genericOptional,
    integer,
    boolean,
    hexColor,
    customerSummary,
    kommaList,
    errorPrice,
};

enum class CsvSecondaryImportAttribute {
    b2b,      // the prices of an errorPrice column are net business prices
    singular, // exactly one row should carry true; the hint asks the user, nothing checks it
};

struct CsvImportAttributeChanges {
    // An inner none clears the assignment: `.dataColumn = std::optional<int>{}`.
    std::optional<std::optional<int>> dataColumn = std::nullopt;
    std::optional<std::optional<CsvSecondaryImportAttribute>> secondaryAttribute = std::nullopt;
};

// One property of a record that a CSV column can fill.
struct CsvImportAttribute {
    QString label{}; // German, shown to the user
    std::optional<QString> hint{};
    QString key{}; // the JSON key the backend's import expects
    bool required = false;
    CsvImportAttributeType type = CsvImportAttributeType::generic;
    std::optional<CsvSecondaryImportAttribute> secondaryAttribute{};
    std::optional<int> dataColumn{}; // 0-based column of the file; none while unassigned

    CsvImportAttribute copyWith(const CsvImportAttributeChanges &changes) const;

    bool operator==(const CsvImportAttribute &) const = default;
};

Q_DECLARE_METATYPE(CsvImportAttribute)

// A record's column list with every column assigned to the file column of its own position, so that a
// file laid out in the list's order needs no assignment.
QList<CsvImportAttribute> positionalCsvFields(std::initializer_list<CsvImportAttribute> attributes);

// The rows of such a list for a column without a hint: a column the import needs, or one it may leave
// empty. Label and key are UTF-8.
CsvImportAttribute requiredCsvColumn(const char *label, const char *key, CsvImportAttributeType type);
CsvImportAttribute optionalCsvColumn(const char *label, const char *key, CsvImportAttributeType type);
