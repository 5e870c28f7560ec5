#pragma once

#include <optional>
#include <string_view>

#include <QDateTime>
#include <QStringView>

namespace wire {

// The form the backend writes every instant in, "2024-03-05T08:07:02.000Z" (or without the
// milliseconds), read as a UTC time without Qt's general ISO-8601 parser, which costs as much as the
// rest of a record's decoding. None for any other text, including values out of range: those are left
// to that parser.
std::optional<QDateTime> readBackendInstant(std::string_view text);
std::optional<QDateTime> readBackendInstant(QStringView text);
// Any ISO-8601 date and time, by Qt's reader, with or without milliseconds, in the zone it names (local
// time when it names none); an invalid QDateTime when unreadable.
QDateTime readIsoDateTime(const QString &text);

} // namespace wire
