#include "core/json/wire_color.h"

#include "core/utils/color_text.h"

namespace wire {

namespace {

quint32 readColorText(const QString &text, std::string_view key)
{
    const std::optional<quint32> color = parseColorText(text);
    if (!color)
        throw ReadError("key \"" + std::string(key) + "\": not a colour text: " + text.toStdString());
    return *color;
}

} // namespace

quint32 requireColor(const Json &object, std::string_view key)
{
    return readColorText(requireString(object, key), key);
}

std::optional<quint32> optionalColor(const Json &object, std::string_view key)
{
    const std::optional<QString> text = optionalString(object, key);
    if (!text)
        return std::nullopt;
    return readColorText(*text, key);
}

Json colorToJson(quint32 argb)
{
    return toJson(formatColorText(argb));
}

Json colorToJson(const std::optional<quint32> &argb)
{
    return argb ? colorToJson(*argb) : Json(nullptr);
}

} // namespace wire
