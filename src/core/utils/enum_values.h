#pragma once

// A value for each enumerator (a colour, an icon) kept as a table instead of a switch: one entry per
// enumerator, in the order they are declared, the first being 0.

#include <array>
#include <cstddef>

// The entry of `value`; `fallback` for a value outside the table.
template <typename Enum, typename Value, std::size_t count>
Value enumValue(Enum value, const std::array<Value, count> &values, const Value &fallback)
{
    const auto index = std::size_t(value);
    return index < count ? values[index] : fallback;
}
