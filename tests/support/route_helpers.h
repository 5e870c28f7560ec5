#pragma once

#include <algorithm>
#include <string>

#include <QString>

#include "support/test_backend.h"

// Readers and builders the backend's route files share. Header-only and inline: the route files compile
// in batches, where a file-local copy in each would clash.

// A JSON value as the routes compare and store it: a string as it is, null as empty, any other value as
// its JSON text.
inline QString text(const Json &value)
{
    if (value.is_null())
        return {};
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

// Whether a text or number anywhere in `value` contains `needle`, ignoring case, as the backend's "all"
// search reads a record; an empty needle is in everything.
inline bool mentions(const Json &value, const QString &needle)
{
    if (needle.isEmpty())
        return true;
    if (value.is_object() || value.is_array())
        return std::any_of(value.begin(), value.end(), [&](const Json &item) { return mentions(item, needle); });
    return text(value).contains(needle, Qt::CaseInsensitive);
}

inline std::string toStd(const QString &value)
{
    return value.toStdString();
}

// A collection whose records are keyed by `idKey`, with its change messages under `topic` (empty: the
// collection's name).
inline CollectionConfig keyedBy(const char *idKey, const char *topic = "")
{
    CollectionConfig config;
    config.idKey = QString::fromLatin1(idKey);
    config.topic = QString::fromLatin1(topic);
    return config;
}
