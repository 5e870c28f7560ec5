#pragma once

// Colour values of wire entities. Include only from .cpp files: the JSON library is heavy.

#include <optional>
#include <string_view>

#include <QtGlobal>

#include "core/json/wire.h"

namespace wire {

// A colour text as `parseColorText` reads it; a missing key or an unreadable text fails with the key.
quint32 requireColor(const Json &object, std::string_view key);
// None for an absent or null key; an unreadable text still fails.
std::optional<quint32> optionalColor(const Json &object, std::string_view key);

Json colorToJson(quint32 argb);
Json colorToJson(const std::optional<quint32> &argb);

// A colour in a field table (wire_fields.h).
struct Color {
    static quint32 require(const Json &object, const char *key) { return requireColor(object, key); }
    static std::optional<quint32> optional(const Json &object, const char *key) { return optionalColor(object, key); }
    static Json write(quint32 argb) { return colorToJson(argb); }
};

} // namespace wire
