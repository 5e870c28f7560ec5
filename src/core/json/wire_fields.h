#pragma once

// A record read and written from one list of its wire keys, so that each key is spelled once, not once
// in the reader and again in the writer: a table of fields, each naming its key, its member and, where
// the member's type alone does not say, the kind of value it travels as. Include only from .cpp files.

#include <memory>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/json/wire.h"
#include "core/json/wire_lists.h"
#include "core/json/wire_optional_dates.h"

namespace wire {

// What reading does with a key that is absent or null. An optional member reads none either way.
enum class WhenAbsent {
    fail,
    keepDefault, // the member keeps the value the record starts with
    notRead,     // written only: a key the backend wants that another key already reads (an id beside its record)
};

// When writing puts the key in. Written always, an optional without a value is null.
enum class Written {
    always,
    whenSet, // a text only when not empty, an optional only when it holds a value: ids the backend assigns
    never,   // read only
};

namespace detail {
template <typename Value> struct FieldKind;
template <typename Value> struct Unwrapped {
    using type = Value;
};
template <typename Value> struct Unwrapped<std::optional<Value>> {
    using type = Value;
};
// The kind a field is read and written as: the one named, else the one of its member's type.
template <typename Kind, typename Value>
using KindOf = std::conditional_t<std::is_void_v<Kind>, FieldKind<typename Unwrapped<Value>::type>, Kind>;
} // namespace detail

template <typename Record, typename Value, typename Kind = detail::KindOf<void, Value>> struct Field {
    using ValueKind = Kind;
    const char *key;
    Value Record::*member;
    WhenAbsent whenAbsent = WhenAbsent::fail;
    Written written = Written::always;
};

// `Kind` names how a value travels where its type alone does not say (times as sent, nested records):
// a struct with the static `require`, `optional` and `write` of the kinds below.
template <typename Kind = void, typename Record, typename Value>
constexpr Field<Record, Value, detail::KindOf<Kind, Value>> field(const char *key, Value Record::*member,
                                                                  WhenAbsent whenAbsent = WhenAbsent::fail,
                                                                  Written written = Written::always)
{
    return {key, member, whenAbsent, written};
}

template <typename Kind = void, typename Record, typename Value>
constexpr Field<Record, Value, detail::KindOf<Kind, Value>> field(const char *key, Value Record::*member,
                                                                  Written written)
{
    return {key, member, WhenAbsent::fail, written};
}

namespace detail {

// The kinds of plain members: each with its required reader, its optional reader (the named readers
// of wire.h) and how it is written, as the JSON value it converts to unless said otherwise.
template <typename Value, Value (*requireOne)(const Json &, std::string_view),
          std::optional<Value> (*optionalOne)(const Json &, std::string_view)>
struct ReadByName {
    static Value require(const Json &json, const char *key) { return requireOne(json, key); }
    static std::optional<Value> optional(const Json &json, const char *key) { return optionalOne(json, key); }
    static Json write(const Value &value) { return value; }
};

template <> struct FieldKind<QString> : ReadByName<QString, &requireString, &optionalString> {
    static Json write(const QString &value) { return toStd(value); }
    static bool isSet(const QString &value) { return !value.isEmpty(); }
};
template <> struct FieldKind<double> : ReadByName<double, &requireDouble, &optionalDouble> {
};
template <> struct FieldKind<qint64> : ReadByName<qint64, &requireInt, &optionalInt> {
};
template <> struct FieldKind<int> : ReadByName<int, &requireInt32, &optionalInt32> {
};
template <> struct FieldKind<bool> : ReadByName<bool, &requireBool, &optionalBool> {
};
template <> struct FieldKind<QDateTime> : ReadByName<QDateTime, &requireDateTime, &optionalDateTime> {
    static Json write(const QDateTime &value) { return toStd(formatDateTime(value)); }
};

} // namespace detail

// Times kept as the backend sent them (wire_as_held.h); an invalid time in an optional is none.
struct TimeAsSent {
    static QDateTime require(const Json &json, const char *key) { return requireDateTimeAsSent(json, key); }
    static std::optional<QDateTime> optional(const Json &json, const char *key)
    {
        return optionalDateTimeAsSent(json, key);
    }
    static Json write(const QDateTime &value) { return toStd(formatDateTimeAsHeld(value)); }
    static bool holds(const QDateTime &value) { return value.isValid(); }
};

// A text written as null when empty, as an optional without one; read as any text.
struct TextOrNull : detail::FieldKind<QString> {
    static Json write(const QString &value) { return value.isEmpty() ? Json(nullptr) : Json(toStd(value)); }
    static bool holds(const QString &value) { return !value.isEmpty(); }
};

// A text written as null when it is empty or only blanks, else as it is; read as any text.
struct BlankAsNull : detail::FieldKind<QString> {
    static Json write(const QString &value) { return value.trimmed().isEmpty() ? Json(nullptr) : Json(toStd(value)); }
};

// The `optional` of a kind that reads any value present by its own `require`: absent or null is none.
template <typename Kind, typename Value> struct NoneWhenAbsent {
    static std::optional<Value> optional(const Json &json, const char *key)
    {
        if (!detail::findMember(json, key))
            return std::nullopt;
        return Kind::require(json, key);
    }
};

// Any number, its fraction dropped (requireTruncatedInt32), as an int.
struct TruncatedInt : NoneWhenAbsent<TruncatedInt, int> {
    static int require(const Json &json, const char *key) { return requireTruncatedInt32(json, key); }
    static Json write(int value) { return value; }
};

// A nested object read by `readOne` and written by `writeOne`.
template <typename Model, Model (*readOne)(const Json &), Json (*writeOne)(const Model &)> struct NestedVia {
    static Model read(const Json &value) { return readOne(value); }
    static Model require(const Json &json, const char *key) { return readOne(requireObject(json, key)); }
    static std::optional<Model> optional(const Json &json, const char *key)
    {
        return optionalObject<Model>(json, key, readOne);
    }
    static Json write(const Model &model) { return writeOne(model); }
};

namespace detail {

template <typename Model, typename Entity> Model readNested(const Json &value)
{
    if constexpr (std::is_void_v<Entity>)
        return Model::fromJson(value);
    else
        return Model::fromEntity(Entity::fromJson(value));
}

template <typename Model, typename Entity> Json writeNested(const Model &model)
{
    if constexpr (std::is_void_v<Entity>)
        return model.toJson();
    else
        return model.toEntity().toJson();
}

} // namespace detail

// A nested object: read by `Model::fromJson` and written by `toJson`, or through `Entity` when one is
// named (`Model::fromEntity(Entity::fromJson(...))`, `model.toEntity().toJson()`).
template <typename Model, typename Entity = void>
struct Nested : NestedVia<Model, &detail::readNested<Model, Entity>, &detail::writeNested<Model, Entity>> {
};

// A nested object held behind a shared pointer (a record that holds its holder); null is none.
template <typename Model, typename Entity = void> struct SharedNested {
    using Held = std::shared_ptr<const Model>;
    static Held require(const Json &json, const char *key)
    {
        return std::make_shared<const Model>(Nested<Model, Entity>::require(json, key));
    }
    static std::optional<Held> optional(const Json &json, const char *key)
    {
        if (std::optional<Model> model = Nested<Model, Entity>::optional(json, key))
            return std::make_shared<const Model>(std::move(*model));
        return std::nullopt;
    }
    static Json write(const Held &model) { return model ? Nested<Model, Entity>::write(*model) : Json(nullptr); }
};

// A list of nested objects, each read and written by the kind `Item` (Nested, NestedVia); kept by
// default it is empty when absent or null. Unless `objectsOnly`, an item that is no object is left for
// the item's reader to refuse.
template <typename Item, bool objectsOnly = true> struct ListOf {
    using Model = decltype(Item::read(std::declval<const Json &>()));
    static QList<Model> require(const Json &json, const char *key)
    {
        if constexpr (objectsOnly)
            return requireObjectList<Model>(json, key, &Item::read);
        else
            return requireList<Model>(json, key, &Item::read);
    }
    static std::optional<QList<Model>> optional(const Json &json, const char *key)
    {
        if constexpr (objectsOnly)
            return optionalObjectList<Model>(json, key, &Item::read);
        if (!detail::findMember(json, key))
            return std::nullopt;
        return requireList<Model>(json, key, &Item::read);
    }
    static Json write(const QList<Model> &models) { return listToJson(models, &Item::write); }
};

template <typename Model, typename Entity = void> using NestedList = ListOf<Nested<Model, Entity>>;

namespace detail {

template <typename Kind, typename Value>
void readField(const Json &json, const char *key, WhenAbsent whenAbsent, Value &into)
{
    if (whenAbsent == WhenAbsent::notRead)
        return;
    if (whenAbsent == WhenAbsent::fail) {
        into = Kind::require(json, key);
    } else if (std::optional<Value> value = Kind::optional(json, key)) {
        into = std::move(*value);
    }
}

template <typename Kind, typename Value>
void readField(const Json &json, const char *key, WhenAbsent whenAbsent, std::optional<Value> &into)
{
    if (whenAbsent != WhenAbsent::notRead)
        into = Kind::optional(json, key);
}

template <typename Kind, typename Value>
void writeField(Json &json, const char *key, Written written, const Value &value)
{
    if constexpr (requires { Kind::isSet(value); }) {
        if (written == Written::whenSet && !Kind::isSet(value))
            return;
    }
    json[key] = Kind::write(value);
}

// A kind with `holds` tells which values of an optional count as none (an invalid time); one with
// `none` writes that for none instead of null (an empty list).
template <typename Kind, typename Value>
void writeField(Json &json, const char *key, Written written, const std::optional<Value> &value)
{
    bool held = value.has_value();
    if constexpr (requires { Kind::holds(*value); })
        held = held && Kind::holds(*value);
    if (held)
        json[key] = Kind::write(*value);
    else if (written == Written::whenSet)
        return;
    else if constexpr (requires { Kind::none(); })
        json[key] = Kind::none();
    else
        json[key] = nullptr;
}

} // namespace detail

// `fields` is a tuple of `field(...)`; keys are read in its order, so the first bad one is the one reported.
template <typename Record, typename Fields> Record readRecord(const Json &json, const Fields &fields)
{
    Record record;
    std::apply(
        [&](const auto &...each) {
            (detail::readField<typename std::decay_t<decltype(each)>::ValueKind>(json, each.key, each.whenAbsent,
                                                                                 record.*each.member),
             ...);
        },
        fields);
    return record;
}

// As above; a value that is no object fails naming the record (`what`): "job: expected an object, got
// array".
template <typename Record, typename Fields> Record readRecord(const Json &json, const Fields &fields, const char *what)
{
    if (!json.is_object())
        throw ReadError(std::string(what) + ": expected an object, got " + json.type_name());
    return readRecord<Record>(json, fields);
}

// An object with the keys in the order of `fields`, as the backend and stored files expect them.
template <typename Record, typename Fields> Json writeRecord(const Record &record, const Fields &fields)
{
    Json json = Json::object();
    std::apply(
        [&](const auto &...each) {
            ((each.written == Written::never ? void()
                                             : detail::writeField<typename std::decay_t<decltype(each)>::ValueKind>(
                                                   json, each.key, each.written, record.*each.member)),
             ...);
        },
        fields);
    return json;
}

} // namespace wire
