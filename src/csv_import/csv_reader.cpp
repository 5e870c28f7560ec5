#include "csv_import/csv_reader.h"

#include <array>

#include <QStringDecoder>

namespace {

// Windows-1252 at 0x80..0x9F; 0 marks the five unassigned bytes, which stay their Latin-1 control.
constexpr std::array<char16_t, 32> cp1252High = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

QString decodeWindows1252(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto value = static_cast<unsigned char>(byte);
        if (value >= 0x80 && value <= 0x9F && cp1252High[value - 0x80] != 0)
            text += QChar(cp1252High[value - 0x80]);
        else
            text += QChar(char16_t(value));
    }
    return text;
}

bool isBlankRow(const QStringList &row)
{
    for (const QString &value : row)
        if (!value.trimmed().isEmpty())
            return false;
    return true;
}

} // namespace

QString decodeCsvBytes(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return decodeWindows1252(bytes);
}

QList<QStringList> splitCsv(const QString &text)
{
    QList<QStringList> rows;
    QStringList row;
    QString value;
    bool quoted = false;
    bool valueStarted = false; // a quote opens a value only at its start
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < text.size() && text.at(i + 1) == u'"') {
                    value += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                value += c;
            }
            continue;
        }
        if (c == u'"' && !valueStarted) {
            quoted = true;
            valueStarted = true;
        } else if (c == u';') {
            row << value;
            value.clear();
            valueStarted = false;
        } else if (c == u'\n') {
            row << value;
            rows << row;
            row.clear();
            value.clear();
            valueStarted = false;
        } else {
            value += c;
            valueStarted = true;
        }
    }
    if (valueStarted || !row.isEmpty() || !value.isEmpty()) {
        row << value;
        rows << row;
    }
    return rows;
}

CsvTable readCsvTable(const QByteArray &bytes)
{
    QString text = decodeCsvBytes(bytes);
    // QString::trimmed does not count the byte-order mark as white space.
    while (!text.isEmpty() && (text.front().isSpace() || text.front() == QChar(0xFEFF)))
        text.remove(0, 1);
    while (!text.isEmpty() && (text.back().isSpace() || text.back() == QChar(0xFEFF)))
        text.chop(1);
    QList<QStringList> rows = splitCsv(text);
    if (rows.isEmpty())
        throw CsvReadError("Die Datei enthält keine Zeilen.");
    CsvTable table;
    table.columns = rows.takeFirst();
    for (QStringList &row : rows)
        if (!isBlankRow(row))
            table.rows << std::move(row);
    return table;
}
