#pragma once

// Texts of an enumeration kept as a table instead of a switch: one text per value, in the order the
// values are declared, the first value being 0. Texts are UTF-8; a null entry stands for a null text.

#include <array>
#include <cstddef>
#include <optional>

#include <QString>

// The text of `value`; `fallback` for a value outside the table.
template <typename Enum, std::size_t count>
QString enumText(Enum value, const std::array<const char *, count> &texts, const QString &fallback = {})
{
    const auto index = std::size_t(value);
    if (index >= count)
        return fallback;
    return texts[index] ? QString::fromUtf8(texts[index]) : QString();
}

// The value whose text is exactly `text`; none when no value has it.
template <typename Enum, std::size_t count>
std::optional<Enum> enumFromText(const QString &text, const std::array<const char *, count> &texts)
{
    for (std::size_t index = 0; index < count; ++index) {
        if (texts[index] && text == QString::fromUtf8(texts[index]))
            return Enum(index);
    }
    return std::nullopt;
}
