#pragma once

// Readers of lists of nested objects. Include only from .cpp files.

#include <QList>

#include "core/json/wire.h"

namespace wire {

namespace detail {

template <typename T, typename Read> QList<T> readObjectItems(const Json &list, std::string_view key, Read &read)
{
    if (!list.is_array())
        throw ReadError("key \"" + std::string(key) + "\": expected a list, got " + list.type_name());
    QList<T> items;
    items.reserve(qsizetype(list.size()));
    for (const Json &item : list) {
        if (!item.is_object())
            throw ReadError("key \"" + std::string(key) + "\": expected a list of objects, got an item of type " +
                            item.type_name());
        items.append(read(item));
    }
    return items;
}

inline const Json *findValue(const Json &object, std::string_view key)
{
    if (!object.is_object())
        throw ReadError(std::string("expected an object, got ") + object.type_name());
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

} // namespace detail

// A list of objects, each read by `read`; absent or null gives an empty list.
template <typename T, typename Read> QList<T> objectListOr(const Json &object, std::string_view key, Read read)
{
    const Json *list = detail::findValue(object, key);
    return list ? detail::readObjectItems<T>(*list, key, read) : QList<T>{};
}

// As objectListOr, but absent or null gives none.
template <typename T, typename Read>
std::optional<QList<T>> optionalObjectList(const Json &object, std::string_view key, Read read)
{
    const Json *list = detail::findValue(object, key);
    if (!list)
        return std::nullopt;
    return detail::readObjectItems<T>(*list, key, read);
}

// As objectListOr, but absent or null fails.
template <typename T, typename Read> QList<T> requireObjectList(const Json &object, std::string_view key, Read read)
{
    const Json *list = detail::findValue(object, key);
    if (!list)
        throw ReadError("key \"" + std::string(key) + "\": missing");
    return detail::readObjectItems<T>(*list, key, read);
}

// An object read by `read`; absent or null gives none.
template <typename T, typename Read>
std::optional<T> optionalObject(const Json &object, std::string_view key, Read read)
{
    const Json *value = detail::findValue(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_object())
        throw ReadError("key \"" + std::string(key) + "\": expected an object, got " + value->type_name());
    return read(*value);
}

// Writes every item with `write` into a JSON list.
template <typename List, typename Write> Json listToJson(const List &items, Write write)
{
    Json list = Json::array();
    for (const auto &item : items)
        list.push_back(write(item));
    return list;
}

} // namespace wire
