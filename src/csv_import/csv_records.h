#pragma once

// Turning the rows of a CSV file into the records the backend's import takes. Include from .cpp files
// and tests only: it brings in the JSON library's declarations.

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <stdexcept>

#include <QList>
#include <QString>
#include <QStringList>

#include "csv_import/csv_import_attribute.h"

// A file the import cannot take. The text is a German sentence the import page shows as it is.
class CsvImportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The JSON value of one cell for a column of `attribute`'s type; null for an empty cell. An absent
// cell (a row shorter than the column) reads as the empty text. Integers are read as German number
// input and must be whole ("1.200" is 1200, "12,5" is refused). A cell an integer, bool or colour
// column cannot read throws CsvImportError naming the value and `place` ("im Datensatz 3, Spalte
// \"Index\","), or the attribute's label when no place is given.
// errorPrice and customerSummary columns are not read cell by cell (see readErrorPrices).
nlohmann::ordered_json parseCsvValue(const std::optional<QString> &cell, const CsvImportAttribute &attribute,
                                     const QString &place = {});

// The price entries of an errorPrice column: one per column from the attribute's column (0 when
// unassigned) to the last column both `header` and `row` have, named by the trimmed header text;
// columns with an empty name are skipped. Throws CsvImportError for a price that is not a number.
nlohmann::ordered_json readErrorPrices(const CsvImportAttribute &attribute, const QStringList &header,
                                       const QStringList &row);

// The trimmed values of "number", "customer_number", "firstName", "lastName", "firm" and "email" of
// `record` joined by blanks; none when all are absent or empty.
std::optional<QString> generateCustomerSummary(const nlohmann::ordered_json &record);

// The records of `rows`, keys in attribute order; attributes without a column are left out, rows that
// give no key at all are dropped. Throws CsvImportError with the import's German texts for no rows, a
// required attribute without a column, a cell its column cannot read (naming record and column) and
// no record left.
nlohmann::ordered_json buildCsvRecords(const QList<CsvImportAttribute> &attributes, const QStringList &header,
                                       const QList<QStringList> &rows);

// "Customer" for "customer", "Storage" for "storage".
QString csvEntityName(const QString &kind);
