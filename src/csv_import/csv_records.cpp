#include "csv_import/csv_records.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

#include <QRegularExpression>

#include "core/json/wire.h"
#include "core/utils/german_number.h"

using Json = nlohmann::ordered_json;

namespace {

std::optional<bool> readBool(const QString &text)
{
    const QString lower = text.toLower();
    for (const char *yes : {"ja", "yes", "true", "wahr", "1"})
        if (lower == QLatin1String(yes))
            return true;
    for (const char *no : {"nein", "no", "false", "falsch", "0"})
        if (lower == QLatin1String(no))
            return false;
    return std::nullopt;
}

bool isHexDigits(const QString &text)
{
    for (const QChar c : text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F')))
            return false;
    return true;
}

// "#AABBCC" and "ABC" become "#FFAABBCC"; eight digits keep their alpha. Anything that is not hex
// digits is refused: a status colour the program cannot read back would break every status list.
std::optional<QString> readHexColor(QString text)
{
    const qsizetype hash = text.indexOf(u'#');
    if (hash >= 0)
        text.remove(hash, 1);
    text = text.toUpper();
    if (text.size() == 3) {
        QString doubled;
        for (const QChar c : text)
            doubled += QString(2, c);
        text = doubled;
    }
    if (text.size() == 6)
        text.prepend(QStringLiteral("FF"));
    if (text.size() != 8 || !isHexDigits(text))
        return std::nullopt;
    return u'#' + text;
}

Json readKommaList(const QString &text)
{
    Json list = Json::array();
    for (const QString &piece : text.split(QRegularExpression(QStringLiteral("[,;]")))) {
        const QString item = piece.trimmed();
        if (!item.isEmpty())
            list.push_back(wire::toStd(item));
    }
    return list;
}

// German number input ("1.200", "1 200", "1200,0") that is a whole number in the int range the
// backend's indexes and day counts have.
std::optional<int> readInteger(QString text)
{
    // Spreadsheets group thousands with blanks, also with no-break and narrow no-break spaces.
    text.removeIf([](QChar c) { return c.isSpace(); });
    const std::optional<double> value = parseGermanNumber(text);
    if (!value || std::trunc(*value) != *value || *value < double(std::numeric_limits<int>::min()) ||
        *value > double(std::numeric_limits<int>::max()))
        return std::nullopt;
    return int(*value);
}

// A cell the column's type cannot read stops the import with the cell named: importing it as empty
// would silently clear the field in the backend. The message is put together only for such a cell.
struct RefusedCell {
    QString text;
    QString expected;
};

[[noreturn]] void throwRefusal(const RefusedCell &refusal, const QString &place)
{
    throw CsvImportError(
        QStringLiteral("Der Wert \"%1\" %2 ist %3.").arg(refusal.text, place, refusal.expected).toStdString());
}

Json readCell(const std::optional<QString> &cell, const CsvImportAttribute &attribute)
{
    const QString text = cell.value_or(QString()).trimmed();
    if (text.isEmpty())
        return attribute.type == CsvImportAttributeType::kommaList ? Json::array() : Json(nullptr);
    switch (attribute.type) {
    case CsvImportAttributeType::generic:
    case CsvImportAttributeType::genericOptional:
        return wire::toStd(text);
    case CsvImportAttributeType::integer:
        if (const auto value = readInteger(text))
            return *value;
        throw RefusedCell{text, QStringLiteral("keine ganze Zahl")};
    case CsvImportAttributeType::boolean:
        if (const auto value = readBool(text))
            return *value;
        throw RefusedCell{text, QStringLiteral("kein Ja/Nein-Wert (ja, nein, wahr, falsch, 1 oder 0)")};
    case CsvImportAttributeType::hexColor:
        if (const auto color = readHexColor(text))
            return wire::toStd(*color);
        throw RefusedCell{text, QStringLiteral("keine Farbe (z. B. #FF0000)")};
    case CsvImportAttributeType::kommaList:
        return readKommaList(text);
    case CsvImportAttributeType::errorPrice:
    case CsvImportAttributeType::customerSummary:
        break;
    }
    return nullptr;
}

} // namespace

Json parseCsvValue(const std::optional<QString> &cell, const CsvImportAttribute &attribute, const QString &place)
{
    try {
        return readCell(cell, attribute);
    } catch (const RefusedCell &refusal) {
        throwRefusal(refusal, place.isEmpty() ? QStringLiteral("für \"%1\"").arg(attribute.label) : place);
    }
}

Json readErrorPrices(const CsvImportAttribute &attribute, const QStringList &header, const QStringList &row)
{
    const bool b2b = attribute.secondaryAttribute == CsvSecondaryImportAttribute::b2b;
    Json entries = Json::array();
    const int end = int(std::min(header.size(), row.size()));
    for (int column = attribute.dataColumn.value_or(0); column < end; ++column) {
        const QString name = header.at(column).trimmed();
        if (name.isEmpty())
            continue;
        const QString priceText = row.at(column).trimmed();
        Json price = nullptr;
        if (!priceText.isEmpty()) {
            // "1.234,50", "1234,50" and "12.50" are all prices; only a text that is no number fails.
            const std::optional<double> value = parseGermanNumber(priceText);
            if (!value)
                throw CsvImportError(QStringLiteral("Der Preis \"%1\" in der Spalte \"%2\" ist keine gültige Zahl.")
                                         .arg(priceText, name)
                                         .toStdString());
            price = *value;
        }
        Json entry = Json::object();
        entry["error"] = wire::toStd(name);
        entry["price_b2c"] = b2b ? Json(nullptr) : price;
        entry["price_b2b"] = b2b ? price : Json(nullptr);
        entry["enabled"] = !price.is_null();
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<QString> generateCustomerSummary(const Json &record)
{
    QStringList parts;
    for (const char *key : {"number", "customer_number", "firstName", "lastName", "firm", "email"}) {
        const auto found = record.find(key);
        if (found == record.end() || found->is_null())
            continue;
        const QString text =
            (found->is_string() ? wire::toQString(found->get<std::string>()) : wire::toQString(found->dump()))
                .trimmed();
        if (!text.isEmpty())
            parts << text;
    }
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(u' ');
}

Json buildCsvRecords(const QList<CsvImportAttribute> &attributes, const QStringList &header,
                     const QList<QStringList> &rows)
{
    if (rows.isEmpty())
        throw CsvImportError("Die CSV-Datei enthält keine Datensätze.");
    for (const CsvImportAttribute &attribute : attributes)
        if (attribute.required && !attribute.dataColumn)
            throw CsvImportError(QStringLiteral("Dem Pflichtfeld \"%1\" wurde keine Spalte zugeordnet.")
                                     .arg(attribute.label)
                                     .toStdString());

    std::optional<QString> summaryKey;
    for (const CsvImportAttribute &attribute : attributes)
        if (attribute.type == CsvImportAttributeType::customerSummary && !attribute.key.isEmpty()) {
            summaryKey = attribute.key;
            break;
        }

    // Per column once, not per cell: which attribute reads which cell and under which name a refused
    // cell is reported. The place text itself is built only when a cell is refused.
    struct ColumnReader {
        const CsvImportAttribute *attribute;
        std::string key;
        QString columnName;
    };
    std::vector<ColumnReader> readers;
    for (const CsvImportAttribute &attribute : attributes) {
        if (attribute.type == CsvImportAttributeType::customerSummary || !attribute.dataColumn)
            continue;
        const int column = *attribute.dataColumn;
        const QString heading = column >= 0 && column < header.size() ? header.at(column).trimmed() : QString();
        readers.push_back({&attribute, wire::toStd(attribute.key), heading.isEmpty() ? attribute.label : heading});
    }

    Json records = Json::array();
    for (qsizetype rowIndex = 0; rowIndex < rows.size(); ++rowIndex) {
        const QStringList &row = rows.at(rowIndex);
        Json record = Json::object();
        for (const ColumnReader &reader : readers) {
            const CsvImportAttribute &attribute = *reader.attribute;
            if (attribute.type == CsvImportAttributeType::errorPrice) {
                record[reader.key] = readErrorPrices(attribute, header, row);
                continue;
            }
            const int column = *attribute.dataColumn;
            const std::optional<QString> cell =
                column >= 0 && column < row.size() ? std::optional<QString>(row.at(column)) : std::nullopt;
            try {
                record[reader.key] = readCell(cell, attribute);
            } catch (const RefusedCell &refusal) {
                throwRefusal(
                    refusal,
                    QStringLiteral("im Datensatz %1, Spalte \"%2\",").arg(rowIndex + 1).arg(reader.columnName));
            }
        }
        if (summaryKey) {
            const std::optional<QString> summary = generateCustomerSummary(record);
            if (summary && !summary->trimmed().isEmpty())
                record[wire::toStd(*summaryKey)] = wire::toStd(*summary);
        }
        if (!record.empty())
            records.push_back(std::move(record));
    }
    if (records.empty())
        throw CsvImportError("Die CSV-Datei enthält keine gültigen Datensätze.");
    return records;
}

QString csvEntityName(const QString &kind)
{
    if (kind.isEmpty())
        return kind;
    return kind.left(1).toUpper() + kind.mid(1).toLower();
}
