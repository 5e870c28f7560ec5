#pragma once

// Optional and local-time forms beside the readers of wire_as_held.h. Include only from .cpp files.

#include "core/json/wire_as_held.h"

namespace wire {

// None when the key is absent or null; otherwise read as by requireDateTimeAsSent.
std::optional<QDateTime> optionalDateTimeAsSent(const Json &object, std::string_view key);
// The text of formatDateTimeAsHeld, or null for none.
Json dateTimeAsHeldOrNull(const std::optional<QDateTime> &time);
// ISO-8601 with milliseconds of the local clock time, without a zone designator.
QString formatLocalDateTime(const QDateTime &time);

} // namespace wire
