#pragma once

// Shared steps of every record repository: query-value encoding and the conversion of answers into
// models with the repository's parse-failure text. Include from repository .cpp files only.

#include <exception>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>

#include "api_repository/list_response.h"
#include "core/utils/shown_error.h"

// A record of the answer could not be read. The text (logged) is the repository's data text followed by
// the reader's error, e.g. "Failed to parse device data: key "name": missing"; the worker reads that the
// server's answer could not be read.
class RecordParseError : public ShownError {
public:
    explicit RecordParseError(const std::string &text);
};

// Percent-encodes a free text as a URI component: letters, digits and - _ . ! ~ * ' ( ) stay, every
// other character becomes %XX per UTF-8 byte, so "a&b c" arrives as one value.
QString encodeQueryValue(const QString &text);

// Runs `read` and turns any failure into RecordParseError with `dataText` ("Failed to parse device data: ").
template <typename Read> auto parseRecord(const QString &dataText, Read &&read) -> decltype(read())
{
    try {
        return read();
    } catch (const std::exception &error) {
        throw RecordParseError(QString(dataText + QString::fromUtf8(error.what())).toStdString());
    }
}

// Converts a list envelope into (count, models); one unreadable record fails the whole list.
template <typename Model, typename Read>
std::pair<qint64, QList<Model>> parseRecordList(const ListResponse &response, const QString &dataText, Read &&read)
{
    return parseRecord(dataText, [&] {
        QList<Model> models;
        models.reserve(qsizetype(response.entities.size()));
        for (const nlohmann::ordered_json &entity : response.entities)
            models.append(read(entity));
        return std::pair<qint64, QList<Model>>{response.count, std::move(models)};
    });
}
