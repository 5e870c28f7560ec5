#pragma once

// Readers and writers for the dates some records keep exactly as the backend sent them, without
// converting to local time: a text with "Z" (or an offset) is held as a UTC value, one without a zone
// as local time, and each is written back in the form it is held in. Include only from .cpp files.

#include "core/json/wire.h"

namespace wire {

QDateTime parseDateTimeAsSent(const QString &text);  // invalid QDateTime when unreadable
QString formatDateTimeAsHeld(const QDateTime &time); // "...000Z" for UTC values, no zone for local ones
QDateTime requireDateTimeAsSent(const Json &object, std::string_view key);
// `value` read as a UTC time when it is a text in the backend's own form; none otherwise.
std::optional<QDateTime> backendInstantAsSent(const Json *value);

} // namespace wire
