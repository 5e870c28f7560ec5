#pragma once

// Shared readers and writers of wire entities. Include only from .cpp files: the JSON library is heavy.

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string_view>

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace wire {

using Json = nlohmann::ordered_json;

// A wire value that is missing or of the wrong type. The text names the key, so a parse failure
// reads "Failed to parse job data: key "job_number": expected a text, got null".
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// JSON text nested deeper than maxJsonNesting (json_depth.h); refused before it is parsed.
class TooDeepError : public ReadError {
public:
    using ReadError::ReadError;
};

// The error's text as a QString, for log records and error states.
QString what(const std::exception &error);

QString toQString(const std::string &text);
std::string toStd(const QString &text);
// Any value as text: a text as it is, everything else as written in JSON (12, true, [1,2]).
QString textForm(const Json &value);
// The text form of a value that may come as a text or a number (ids, names); absent or null gives the
// empty text.
QString textFormOr(const Json &object, std::string_view key);

// Whole numbers accept 12.0 (the backend sometimes sends doubles) but not 12.5 or "12". A number
// outside the range of the field's type fails naming the key, never wraps or narrows: the Int readers
// hold 64 bits, the Int32 readers `int` (indexes, counts, minutes), so 4294967297 is not read as 1.
// `...Or` readers give the default for an absent or null key; `optional...` gives none for both.
const Json &requireObject(const Json &object, std::string_view key);
QString requireString(const Json &object, std::string_view key);
std::optional<QString> optionalString(const Json &object, std::string_view key);
QString stringOr(const Json &object, std::string_view key, const QString &fallback = {});
qint64 requireInt(const Json &object, std::string_view key);
std::optional<qint64> optionalInt(const Json &object, std::string_view key);
qint64 intOr(const Json &object, std::string_view key, qint64 fallback);
int requireInt32(const Json &object, std::string_view key);
std::optional<int> optionalInt32(const Json &object, std::string_view key);
int int32Or(const Json &object, std::string_view key, int fallback);
// Any number, its fraction dropped (toward zero), as an int; fails for an absent key, a number
// outside the int range and a value that is no number.
int requireTruncatedInt32(const Json &object, std::string_view key);
double requireDouble(const Json &object, std::string_view key);
std::optional<double> optionalDouble(const Json &object, std::string_view key);
double doubleOr(const Json &object, std::string_view key, double fallback);
bool requireBool(const Json &object, std::string_view key);
std::optional<bool> optionalBool(const Json &object, std::string_view key);
bool boolOr(const Json &object, std::string_view key, bool fallback);
QStringList stringListOr(const Json &object, std::string_view key);
// A text inside a nested object (`{"jobIds": {"job_number": ...}}`); none when either is absent or null.
std::optional<QString> optionalNestedString(const Json &object, std::string_view outer, std::string_view key);

// ISO-8601 instants: read into local time, written back as the same instant in UTC ("...Z").
QDateTime requireDateTime(const Json &object, std::string_view key);
std::optional<QDateTime> optionalDateTime(const Json &object, std::string_view key);
QDateTime parseDateTime(const QString &text); // invalid QDateTime when unreadable
QString formatDateTime(const QDateTime &time);
QDate parseDate(const QString &text);
QString formatDate(const QDate &date);

// Value-level readers for array elements and nested values; `what` names the value in the error.
QString asString(const Json &value, std::string_view what);
qint64 asInt(const Json &value, std::string_view what);
int asInt32(const Json &value, std::string_view what);
// A whole number in [minimum, maximum]; anything outside fails with "<what>: <number> is out of range".
qint64 asIntInRange(const Json &value, std::string_view what, qint64 minimum, qint64 maximum);
double asDouble(const Json &value, std::string_view what);

// Writers; `null` when the optional is empty.
Json toJson(const QString &text);
Json toJson(const std::optional<QString> &text);
Json toJson(const QStringList &texts);
Json toJson(const std::optional<QDateTime> &time);
// Writes `text` under `key` only when it is not empty: the ids and numbers the backend assigns stay out
// of a record it has not stored yet.
void putUnlessEmpty(Json &object, const char *key, const QString &text);

namespace detail {
// The value of `key` in `object`, none when absent or null; fails when `object` is no object.
const Json *findMember(const Json &object, std::string_view key);
} // namespace detail

// Parses text as JSON, throwing ReadError (with the parser's message) when it is not JSON and
// TooDeepError when it nests deeper than maxJsonNesting.
Json parse(const QByteArray &bytes);
QByteArray dump(const Json &value);

} // namespace wire
