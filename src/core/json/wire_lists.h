#pragma once

// Readers of lists of nested objects. Include only from .cpp files.

#include <QList>

#include "core/json/wire.h"

namespace wire {

namespace detail {

// Every item of `list` read by `read`; with `objectsOnly` an item that is no object fails before `read`
// sees it.
template <typename T, typename Read>
QList<T> readItems(const Json &list, std::string_view key, Read &read, bool objectsOnly)
{
    if (!list.is_array())
        throw ReadError("key \"" + std::string(key) + "\": expected a list, got " + list.type_name());
    QList<T> items;
    items.reserve(qsizetype(list.size()));
    for (const Json &item : list) {
        if (objectsOnly && !item.is_object())
            throw ReadError("key \"" + std::string(key) + "\": expected a list of objects, got an item of type " +
                            item.type_name());
        items.append(read(item));
    }
    return items;
}

inline const Json *findValue(const Json &object, std::string_view key)
{
    return findMember(object, key);
}

inline const Json &requireValue(const Json &object, std::string_view key)
{
    const Json *value = findValue(object, key);
    if (!value)
        throw ReadError("key \"" + std::string(key) + "\": missing");
    return *value;
}

} // namespace detail

// A list of objects, each read by `read`; absent or null gives an empty list.
template <typename T, typename Read> QList<T> objectListOr(const Json &object, std::string_view key, Read read)
{
    const Json *list = detail::findValue(object, key);
    return list ? detail::readItems<T>(*list, key, read, true) : QList<T>{};
}

// As objectListOr, but absent or null gives none.
template <typename T, typename Read>
std::optional<QList<T>> optionalObjectList(const Json &object, std::string_view key, Read read)
{
    const Json *list = detail::findValue(object, key);
    if (!list)
        return std::nullopt;
    return detail::readItems<T>(*list, key, read, true);
}

// As objectListOr, but absent or null fails.
template <typename T, typename Read> QList<T> requireObjectList(const Json &object, std::string_view key, Read read)
{
    return detail::readItems<T>(detail::requireValue(object, key), key, read, true);
}

// A list whose items `read` takes whatever they are (it names a wrong item itself); absent or null gives
// an empty list.
template <typename T, typename Read> QList<T> listOr(const Json &object, std::string_view key, Read read)
{
    const Json *list = detail::findValue(object, key);
    return list ? detail::readItems<T>(*list, key, read, false) : QList<T>{};
}

// As listOr, but absent or null fails.
template <typename T, typename Read> QList<T> requireList(const Json &object, std::string_view key, Read read)
{
    return detail::readItems<T>(detail::requireValue(object, key), key, read, false);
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
