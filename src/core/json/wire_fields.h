#pragma once

// A flat record read and written from one list of its wire keys, so that each key is spelled once, not
// once in the reader and again in the writer. Include only from .cpp files.

#include <optional>
#include <tuple>

#include "core/json/wire.h"

namespace wire {

// How a field meets the wire; the reader and writer used follow from this and the member's type.
enum class FieldUse {
    plain,     // required when read; always written, an empty optional as null
    assigned,  // required when read; written only when set: a text not empty, an optional not none
    defaulted, // absent or null reads as the empty text, 0 or false; always written
    readOnly,  // read like `plain`, never written
};

template <typename Record, typename Value> struct Field {
    const char *key;
    Value Record::*member;
    FieldUse use;
};

template <typename Record, typename Value>
constexpr Field<Record, Value> field(const char *key, Value Record::*member, FieldUse use = FieldUse::plain)
{
    return {key, member, use};
}

namespace detail {

inline void readField(const Json &json, const char *key, FieldUse use, QString &into)
{
    into = use == FieldUse::defaulted ? stringOr(json, key) : requireString(json, key);
}

inline void readField(const Json &json, const char *key, FieldUse, std::optional<QString> &into)
{
    into = optionalString(json, key);
}

inline void readField(const Json &json, const char *key, FieldUse use, double &into)
{
    into = use == FieldUse::defaulted ? doubleOr(json, key, 0) : requireDouble(json, key);
}

inline void readField(const Json &json, const char *key, FieldUse use, int &into)
{
    into = use == FieldUse::defaulted ? int32Or(json, key, 0) : requireInt32(json, key);
}

inline void readField(const Json &json, const char *key, FieldUse use, bool &into)
{
    into = use == FieldUse::defaulted ? boolOr(json, key, false) : requireBool(json, key);
}

inline void writeField(Json &json, const char *key, FieldUse use, const QString &value)
{
    if (use == FieldUse::assigned)
        putUnlessEmpty(json, key, value);
    else
        json[key] = toStd(value);
}

inline void writeField(Json &json, const char *key, FieldUse use, const std::optional<QString> &value)
{
    if (use != FieldUse::assigned)
        json[key] = toJson(value);
    else if (value)
        json[key] = toStd(*value);
}

template <typename Number> void writeField(Json &json, const char *key, FieldUse, Number value)
{
    json[key] = value;
}

} // namespace detail

// `fields` is a tuple of `field(...)`; keys are read in its order, so the first bad one is the one reported.
template <typename Record, typename Fields> Record readRecord(const Json &json, const Fields &fields)
{
    Record record;
    std::apply([&](const auto &...each) { (detail::readField(json, each.key, each.use, record.*each.member), ...); },
               fields);
    return record;
}

// An object with the keys in the order of `fields`, as the backend and stored files expect them.
template <typename Record, typename Fields> Json writeRecord(const Record &record, const Fields &fields)
{
    Json json = Json::object();
    std::apply(
        [&](const auto &...each) {
            ((each.use == FieldUse::readOnly ? void()
                                             : detail::writeField(json, each.key, each.use, record.*each.member)),
             ...);
        },
        fields);
    return json;
}

} // namespace wire
