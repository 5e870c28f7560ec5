#include "core/json/wire.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <QTimeZone>

#include "core/json/backend_instant.h"
#include "core/json/json_depth.h"

namespace wire {

namespace {

std::string keyText(std::string_view key)
{
    return "key \"" + std::string(key) + "\"";
}

// `key "name"`, the text a refused value is named by, made for every value read, refused or not: kept
// on the stack for the keys the backend uses, so reading a value allocates nothing for it.
class KeyName {
public:
    explicit KeyName(std::string_view key)
    {
        if (key.size() + 6 > m_buffer.size()) {
            m_long = keyText(key);
            m_text = m_long;
            return;
        }
        char *out = m_buffer.data();
        out = std::copy_n("key \"", 5, out);
        out = std::copy(key.begin(), key.end(), out);
        *out++ = '"';
        m_text = std::string_view(m_buffer.data(), size_t(out - m_buffer.data()));
    }
    KeyName(const KeyName &) = delete;
    KeyName &operator=(const KeyName &) = delete;

    operator std::string_view() const { return m_text; }

private:
    std::array<char, 80> m_buffer{};
    std::string m_long;
    std::string_view m_text;
};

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
    return detail::findMember(object, key);
}

const Json &require(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    if (!value)
        throw ReadError(keyText(key) + ": missing");
    return *value;
}

} // namespace

namespace detail {

const Json *findMember(const Json &object, std::string_view key)
{
    if (!object.is_object())
        throw ReadError("expected an object, got " + std::string(typeName(object)));
    // Most keys asked for are absent or differ from the members passed over in length or first letter:
    // those two are compared before the whole text, without the library's iterator machinery.
    const auto &members = object.get_ref<const Json::object_t &>();
    const char first = key.empty() ? '\0' : key.front();
    for (const auto &member : members) {
        const std::string &name = member.first;
        if (name.size() != key.size() || (!key.empty() && name.front() != first))
            continue;
        if (std::string_view(name) != key)
            continue;
        return member.second.is_null() ? nullptr : &member.second;
    }
    return nullptr;
}

} // namespace detail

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

QString textFormOr(const Json &object, std::string_view key)
{
    const Json *value = find(object, key);
    return value ? textForm(*value) : QString();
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

// The values nearly every record holds, read without naming the key: the name is made only for the
// readers below that may refuse the value. False leaves the value to them.
bool readQuickly(const Json &value, QString &out)
{
    if (!value.is_string())
        return false;
    out = toQString(value.get_ref<const std::string &>());
    return true;
}

// A whole number stored as one and within range; the parser stores every number without a sign as
// unsigned, so that is the common case. A float or a number out of range is left to asIntInRange.
bool wholeNumberQuickly(const Json &value, qint64 minimum, qint64 maximum, qint64 &out)
{
    if (value.is_number_unsigned()) {
        const auto number = value.get<quint64>();
        if (number > quint64(maximum))
            return false;
        out = qint64(number);
        return true;
    }
    if (!value.is_number_integer())
        return false;
    out = value.get<qint64>();
    return out >= minimum && out <= maximum;
}

bool readQuickly(const Json &value, qint64 &out)
{
    return wholeNumberQuickly(value, std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max(), out);
}

bool readQuickly(const Json &value, int &out)
{
    qint64 number = 0;
    if (!wholeNumberQuickly(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), number))
        return false;
    out = int(number);
    return true;
}

bool readQuickly(const Json &value, double &out)
{
    if (!value.is_number())
        return false;
    out = value.get<double>();
    return true;
}

bool readQuickly(const Json &value, bool &out)
{
    if (!value.is_boolean())
        return false;
    out = value.get<bool>();
    return true;
}

bool readQuickly(const Json &value, QDateTime &out)
{
    if (!value.is_string())
        return false;
    const std::optional<QDateTime> instant = readBackendInstant(value.get_ref<const std::string &>());
    if (!instant)
        return false;
    out = instant->toLocalTime();
    return true;
}

// The require... and optional... readers of every kind differ only in the conversion of the value found.
template <typename Value>
Value readRequired(const Json &object, std::string_view key, Value (*read)(const Json &, std::string_view))
{
    const Json &value = require(object, key);
    Value quick{};
    if (readQuickly(value, quick))
        return quick;
    return read(value, KeyName(key));
}

template <typename Value>
std::optional<Value> readOptional(const Json &object, std::string_view key,
                                  Value (*read)(const Json &, std::string_view))
{
    const Json *value = find(object, key);
    if (!value)
        return std::nullopt;
    Value quick{};
    if (readQuickly(*value, quick))
        return quick;
    return read(*value, KeyName(key));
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
    const double number = asDouble(value, KeyName(key));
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
    const KeyName name(key);
    for (const Json &item : *value)
        texts.append(asString(item, name));
    return texts;
}

std::optional<QString> optionalNestedString(const Json &object, std::string_view outer, std::string_view key)
{
    const Json *nested = find(object, outer);
    if (!nested)
        return std::nullopt;
    if (!nested->is_object())
        fail(keyText(outer), "an object", *nested);
    return optionalString(*nested, key);
}

QDateTime parseDateTime(const QString &text)
{
    if (const std::optional<QDateTime> instant = readBackendInstant(QStringView(text)))
        return instant->toLocalTime();
    const QDateTime time = readIsoDateTime(text);
    return time.isValid() ? time.toLocalTime() : QDateTime();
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
    // Nearly every instant comes in the backend's own form, read here before it becomes a QString.
    if (value.is_string()) {
        if (const std::optional<QDateTime> instant = readBackendInstant(value.get_ref<const std::string &>()))
            return instant->toLocalTime();
    }
    const QString text = asString(value, what);
    const QDateTime time = readIsoDateTime(text);
    if (!time.isValid())
        throw ReadError(std::string(what) + ": not an ISO-8601 date: " + text.toStdString());
    return time.toLocalTime();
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

void putUnlessEmpty(Json &object, const char *key, const QString &text)
{
    if (!text.isEmpty())
        object[key] = text.toStdString();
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
