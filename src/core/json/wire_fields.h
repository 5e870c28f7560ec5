#pragma once

// A flat record read and written from one list of its wire keys, so that each key is spelled once, not
// once in the reader and again in the writer. Include only from .cpp files.

#include <optional>
#include <tuple>

#include "core/json/wire.h"

namespace wire {

// What reading does with a key that is absent or null. An optional member reads none either way.
enum class WhenAbsent {
    fail,
    keepDefault, // the member keeps the value the record starts with
};

// When writing puts the key in. Written always, an optional without a value is null.
enum class Written {
    always,
    whenSet, // a text only when not empty, an optional only when it holds a value: ids the backend assigns
    never,   // read only
};

template <typename Record, typename Value> struct Field {
    const char *key;
    Value Record::*member;
    WhenAbsent whenAbsent = WhenAbsent::fail;
    Written written = Written::always;
};

template <typename Record, typename Value>
constexpr Field<Record, Value> field(const char *key, Value Record::*member, WhenAbsent whenAbsent = WhenAbsent::fail,
                                     Written written = Written::always)
{
    return {key, member, whenAbsent, written};
}

template <typename Record, typename Value>
constexpr Field<Record, Value> field(const char *key, Value Record::*member, Written written)
{
    return {key, member, WhenAbsent::fail, written};
}

namespace detail {

// The kinds a field may hold: each with its required reader, its optional reader and how it is written.
template <typename Value> struct FieldKind;

template <> struct FieldKind<QString> {
    static QString require(const Json &json, const char *key) { return requireString(json, key); }
    static std::optional<QString> optional(const Json &json, const char *key) { return optionalString(json, key); }
    static Json write(const QString &value) { return toStd(value); }
    static bool isSet(const QString &value) { return !value.isEmpty(); }
};

template <> struct FieldKind<double> {
    static double require(const Json &json, const char *key) { return requireDouble(json, key); }
    static std::optional<double> optional(const Json &json, const char *key) { return optionalDouble(json, key); }
    static Json write(double value) { return value; }
};

template <> struct FieldKind<int> {
    static int require(const Json &json, const char *key) { return requireInt32(json, key); }
    static std::optional<int> optional(const Json &json, const char *key) { return optionalInt32(json, key); }
    static Json write(int value) { return value; }
};

template <> struct FieldKind<bool> {
    static bool require(const Json &json, const char *key) { return requireBool(json, key); }
    static std::optional<bool> optional(const Json &json, const char *key) { return optionalBool(json, key); }
    static Json write(bool value) { return value; }
};

template <> struct FieldKind<QDateTime> {
    static QDateTime require(const Json &json, const char *key) { return requireDateTime(json, key); }
    static std::optional<QDateTime> optional(const Json &json, const char *key) { return optionalDateTime(json, key); }
    static Json write(const QDateTime &value) { return toStd(formatDateTime(value)); }
};

template <typename Value> void readField(const Json &json, const char *key, WhenAbsent whenAbsent, Value &into)
{
    if (whenAbsent == WhenAbsent::fail) {
        into = FieldKind<Value>::require(json, key);
    } else if (std::optional<Value> value = FieldKind<Value>::optional(json, key)) {
        into = std::move(*value);
    }
}

template <typename Value> void readField(const Json &json, const char *key, WhenAbsent, std::optional<Value> &into)
{
    into = FieldKind<Value>::optional(json, key);
}

template <typename Value> void writeField(Json &json, const char *key, Written written, const Value &value)
{
    if constexpr (requires { FieldKind<Value>::isSet(value); }) {
        if (written == Written::whenSet && !FieldKind<Value>::isSet(value))
            return;
    }
    json[key] = FieldKind<Value>::write(value);
}

template <typename Value>
void writeField(Json &json, const char *key, Written written, const std::optional<Value> &value)
{
    if (value)
        json[key] = FieldKind<Value>::write(*value);
    else if (written != Written::whenSet)
        json[key] = nullptr;
}

} // namespace detail

// `fields` is a tuple of `field(...)`; keys are read in its order, so the first bad one is the one reported.
template <typename Record, typename Fields> Record readRecord(const Json &json, const Fields &fields)
{
    Record record;
    std::apply(
        [&](const auto &...each) { (detail::readField(json, each.key, each.whenAbsent, record.*each.member), ...); },
        fields);
    return record;
}

// An object with the keys in the order of `fields`, as the backend and stored files expect them.
template <typename Record, typename Fields> Json writeRecord(const Record &record, const Fields &fields)
{
    Json json = Json::object();
    std::apply(
        [&](const auto &...each) {
            ((each.written == Written::never ? void()
                                             : detail::writeField(json, each.key, each.written, record.*each.member)),
             ...);
        },
        fields);
    return json;
}

} // namespace wire
