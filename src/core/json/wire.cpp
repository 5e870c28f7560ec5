#include "core/json/wire.h"

#include <cmath>
#include <limits>

#include <QTimeZone>

#include "core/json/json_depth.h"

namespace wire {

namespace {

std::string keyText(std::string_view key)
{
    return "key \"" + std::string(key) + "\"";
}

const char *typeName(const Json &value)
{
    return value.type_name();
}

[[noreturn]] void fail(std::string_view what, const char *expected, const Json &value)
{
    throw ReadError(std::string(what) + ": expected " + expected + ", got " + typeName(value));
}

const Json *find(const Json &object, std::string_view key)
{
    if (!object.is_object())
        throw ReadError("expected an object, got " + std::string(typeName(object)));
    const auto it = object.find(std::string(key));
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

const Json &require(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        throw ReadError(keyText(key) + ": missing");
    return *value;
}

} // namespace

QString what(const std::exception &error)
{
    return QString::fromUtf8(error.what());
}

QString toQString(const std::string &text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string toStd(const QString &text)
{
    return text.toStdString();
}

QString textForm(const Json &value)
{
    if (value.is_string())
        return toQString(value.get_ref<const std::string &>());
    return toQString(value.dump());
}

QString asString(const Json &value, std::string_view what)
{
    if (!value.is_string())
        fail(what, "a text", value);
    return toQString(value.get_ref<const std::string &>());
}

namespace {

[[noreturn]] void failRange(std::string_view what, const Json &value)
{
    throw ReadError(std::string(what) + ": " + value.dump() + " is out of range");
}

// 2^63 as a double: every double below it (and at or above -2^63) converts to qint64 exactly.
constexpr double wireIntLimit = 9223372036854775808.0;

} // namespace

qint64 asIntInRange(const Json &value, std::string_view what, qint64 minimum, qint64 maximum)
{
    qint64 number = 0;
    if (value.is_number_unsigned()) {
        const auto unsignedNumber = value.get<quint64>();
        if (unsignedNumber > quint64(maximum))
            failRange(what, value);
        number = qint64(unsignedNumber);
    } else if (value.is_number_integer()) {
        number = value.get<qint64>();
    } else if (value.is_number_float()) {
        const double real = value.get<double>();
        if (!std::isfinite(real) || std::trunc(real) != real)
            fail(what, "a whole number", value);
        if (real >= wireIntLimit || real < -wireIntLimit)
            failRange(what, value);
        number = qint64(real);
    } else {
        fail(what, "a whole number", value);
    }
    if (number < minimum || number > maximum)
        failRange(what, value);
    return number;
}

qint64 asInt(const Json &value, std::string_view what)
{
    return asIntInRange(value, what, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
}

int asInt32(const Json &value, std::string_view what)
{
    return int(asIntInRange(value, what, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

double asDouble(const Json &value, std::string_view what)
{
    if (!value.is_number())
        fail(what, "a number", value);
    return value.get<double>();
}

namespace {

bool asBool(const Json &value, std::string_view what)
{
    if (!value.is_boolean())
        fail(what, "a boolean", value);
    return value.get<bool>();
}

// The require... and optional... readers of every kind differ only in the conversion of the value found.
template <typename Value>
Value readRequired(const Json &object, std::string_view key, Value (*read)(const Json &, std::string_view))
{
    return read(require(object, key), keyText(key));
}

template <typename Value>
std::optional<Value> readOptional(const Json &object, std::string_view key,
                                  Value (*read)(const Json &, std::string_view))
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    return read(*value, keyText(key));
}

} // namespace

const Json &requireObject(const Json &object, std::string_view key)
{
    const Json &value = require(object, key);
    if (!value.is_object())
        fail(keyText(key), "an object", value);
    return value;
}

QString requireString(const Json &object, std::string_view key)
{
    return readRequired(object, key, &asString);
}

std::optional<QString> optionalString(const Json &object, std::string_view key)
{
    return readOptional(object, key, &asString);
}

QString stringOr(const Json &object, std::string_view key, const QString &fallback)
{
    return optionalString(object, key).value_or(fallback);
}

qint64 requireInt(const Json &object, std::string_view key)
{
    return readRequired(object, key, &asInt);
}

std::optional<qint64> optionalInt(const Json &object, std::string_view key)
{
    return readOptional(object, key, &asInt);
}

qint64 intOr(const Json &object, std::string_view key, qint64 fallback)
{
    return optionalInt(object, key).value_or(fallback);
}

int requireInt32(const Json &object, std::string_view key)
{
    return readRequired(object, key, &asInt32);
}

std::optional<int> optionalInt32(const Json &object, std::string_view key)
{
    return readOptional(object, key, &asInt32);
}

int int32Or(const Json &object, std::string_view key, int fallback)
{
    return optionalInt32(object, key).value_or(fallback);
}

int requireTruncatedInt32(const Json &object, std::string_view key)
{
    const Json &value = require(object, key);
    const double number = asDouble(value, keyText(key));
    const double truncated = std::trunc(number);
    if (!std::isfinite(truncated) || truncated < double(std::numeric_limits<int>::min()) ||
        truncated > double(std::numeric_limits<int>::max()))
        failRange(keyText(key), value);
    return int(truncated);
}

double requireDouble(const Json &object, std::string_view key)
{
    return readRequired(object, key, &asDouble);
}

std::optional<double> optionalDouble(const Json &object, std::string_view key)
{
    return readOptional(object, key, &asDouble);
}

double doubleOr(const Json &object, std::string_view key, double fallback)
{
    return optionalDouble(object, key).value_or(fallback);
}

bool requireBool(const Json &object, std::string_view key)
{
    return readRequired(object, key, &asBool);
}

std::optional<bool> optionalBool(const Json &object, std::string_view key)
{
    return readOptional(object, key, &asBool);
}

bool boolOr(const Json &object, std::string_view key, bool fallback)
{
    return optionalBool(object, key).value_or(fallback);
}

QStringList stringListOr(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        return {};
    if (!value->is_array())
        fail(keyText(key), "a list", *value);
    QStringList texts;
    texts.reserve(qsizetype(value->size()));
    for (const Json &item : *value)
        texts.append(asString(item, keyText(key)));
    return texts;
}

namespace {

// The digits at [from, from + count) as a number, or -1 when one of them is not a digit.
int isoDigits(const QString &text, qsizetype from, qsizetype count)
{
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The form the backend writes every instant in, "2024-03-05T08:07:02.000Z" (or without the
// milliseconds), read without Qt's general ISO-8601 parser, which costs as much as the rest of a
// record's decoding. Anything else, including values out of range, is left to that parser.
std::optional<QDateTime> readBackendInstant(const QString &text)
{
    const qsizetype size = text.size();
    if ((size != 20 && size != 24) || text.at(4) != u'-' || text.at(7) != u'-' || text.at(10) != u'T' ||
        text.at(13) != u':' || text.at(16) != u':' || text.at(size - 1) != u'Z' || (size == 24 && text.at(19) != u'.'))
        return std::nullopt;
    const int year = isoDigits(text, 0, 4);
    const int month = isoDigits(text, 5, 2);
    const int day = isoDigits(text, 8, 2);
    const int hour = isoDigits(text, 11, 2);
    const int minute = isoDigits(text, 14, 2);
    const int second = isoDigits(text, 17, 2);
    const int millisecond = size == 24 ? isoDigits(text, 20, 3) : 0;
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0 || millisecond < 0)
        return std::nullopt;
    const QDate date(year, month, day);
    const QTime time(hour, minute, second, millisecond);
    if (!date.isValid() || !time.isValid())
        return std::nullopt;
    return QDateTime(date, time, Qt::UTC);
}

} // namespace

QDateTime parseDateTime(const QString &text)
{
    if (const std::optional<QDateTime> instant = readBackendInstant(text))
        return instant->toLocalTime();
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return {};
    return time.toLocalTime();
}

QString formatDateTime(const QDateTime &time)
{
    return time.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

QDate parseDate(const QString &text)
{
    QDate date = QDate::fromString(text.left(10), Qt::ISODate);
    return date;
}

QString formatDate(const QDate &date)
{
    return date.toString(Qt::ISODate);
}

namespace {

QDateTime asDateTime(const Json &value, std::string_view what)
{
    const QString text = asString(value, what);
    const QDateTime time = parseDateTime(text);
    if (!time.isValid())
        throw ReadError(std::string(what) + ": not an ISO-8601 date: " + text.toStdString());
    return time;
}

} // namespace

QDateTime requireDateTime(const Json &object, std::string_view key)
{
    return readRequired(object, key, &asDateTime);
}

std::optional<QDateTime> optionalDateTime(const Json &object, std::string_view key)
{
    return readOptional(object, key, &asDateTime);
}

Json toJson(const QString &text)
{
    return text.toStdString();
}

Json toJson(const std::optional<QString> &text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

Json toJson(const QStringList &texts)
{
    Json array = Json::array();
    for (const QString &text : texts)
        array.push_back(text.toStdString());
    return array;
}

Json toJson(const std::optional<QDateTime> &time)
{
    return time && time->isValid() ? Json(formatDateTime(*time).toStdString()) : Json(nullptr);
}

Json parse(const QByteArray &bytes)
{
    if (exceedsJsonNesting(std::string_view(bytes.constData(), size_t(bytes.size()))))
        throw TooDeepError("JSON nested deeper than " + std::to_string(maxJsonNesting) + " levels");
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const nlohmann::json::exception &error) {
        throw ReadError(error.what());
    }
}

QByteArray dump(const Json &value)
{
    const std::string text = value.dump();
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace wire
