#pragma once

#include <optional>

namespace shop_models {

// The copyWith rule of the shop records: a given value replaces the field, an absent one keeps it.
template <typename T> void take(T &field, const std::optional<T> &given)
{
    if (given)
        field = *given;
}

} // namespace shop_models
