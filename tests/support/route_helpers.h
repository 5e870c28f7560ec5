#pragma once

#include <algorithm>
#include <optional>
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

// A piece of stock sold by a receipt or an invoice: marked used with `soldBy` (the document's number
// under its key), and counted off its product's stock once, as the backend counts what it holds. The
// stored piece, or none when the backend holds no piece of that id.
inline std::optional<Json> sellIndividualPart(TestBackend &backend, const QString &id, const Json &soldBy)
{
    const auto piece = backend.record(QStringLiteral("individual-parts"), id);
    if (!piece)
        return std::nullopt;
    const bool alreadySold = piece->value("used", false);
    Json changes = soldBy;
    changes["used"] = true;
    auto stored = backend.updateRecord(QStringLiteral("individual-parts"), id, changes);
    if (alreadySold)
        return stored;
    const QString partNumber = text(piece->value("part_number", Json("")));
    if (const auto part = backend.record(QStringLiteral("parts"), partNumber); part && !part->value("service", false)) {
        const qint64 left = std::max<qint64>(0, part->value("available_count", qint64{0}) - 1);
        const qint64 warnAt = part->value("warn_at", qint64{6});
        backend.updateRecord(QStringLiteral("parts"), partNumber,
                             {{"available_count", left},
                              {"part_status", left == 0        ? 2
                                              : left <= warnAt ? 1
                                                               : 0}});
    }
    return stored;
}
