#pragma once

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
