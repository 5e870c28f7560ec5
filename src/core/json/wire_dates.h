#pragma once

// Date readers and writers for records that keep a date as the backend sent it instead of moving it
// to local time. Include only from .cpp files.

#include "core/json/wire.h"

namespace wire {

// An ISO-8601 text read without conversion: with a zone designator ("Z", "+02:00") a UTC value, without
// one a local value. Invalid QDateTime when unreadable.
QDateTime parseDateTimeAsSent(const QString &text);
QDateTime requireDateTimeAsSent(const Json &object, std::string_view key);
std::optional<QDateTime> optionalDateTimeAsSent(const Json &object, std::string_view key);

// ISO-8601 with milliseconds of the value as held: a UTC value ends in "Z", any other value is
// written as its local clock time without a designator.
QString formatDateTimeAsHeld(const QDateTime &time);
Json dateTimeAsHeldOrNull(const std::optional<QDateTime> &time);

// ISO-8601 with milliseconds of the local clock time, without a designator.
QString formatLocalDateTime(const QDateTime &time);

} // namespace wire
