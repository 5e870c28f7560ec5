#pragma once

#include <stdexcept>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// A CSV file as the import page reads it: the first row's values name the columns, the rest are data.
struct CsvTable {
    QStringList columns;
    QList<QStringList> rows;

    bool operator==(const CsvTable &) const = default;
};

class CsvReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The file's text: UTF-8 when the bytes are valid UTF-8, otherwise Windows-1252, which spreadsheets
// on German Windows write (a superset of Latin-1 that also has "€" and the typographic quotes).
QString decodeCsvBytes(const QByteArray &bytes);

// Splits CSV text: ";" between values, values may be enclosed in double quotes (two of them inside
// stand for one), rows end at a line feed. A carriage return before the line feed stays in the row's
// last value. Unbalanced quotes do not stop the reading. Values stay text.
QList<QStringList> splitCsv(const QString &text);

// Decodes, trims white space (and a byte-order mark) around the whole text, splits it and takes the
// first row as column names. Rows whose values are all blank (empty lines, ";;;" lines that
// spreadsheets append) are dropped. Throws CsvReadError for a file without any row.
CsvTable readCsvTable(const QByteArray &bytes);
