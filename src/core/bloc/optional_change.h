#pragma once

#include <optional>
#include <utility>

// Marks an optional field to be cleared by a state's `copyWith`.
struct Cleared {};
inline constexpr Cleared cleared{};

// One optional field of a `copyWith`: not given keeps the current value, `cleared` clears it, a value
// replaces it. `std::nullopt` is deliberately not accepted, so "keep" and "clear" never look alike.
template <typename T> class OptionalChange {
public:
    OptionalChange() = default;
    OptionalChange(Cleared)
        : m_given(true)
    {
    }
    OptionalChange(T value)
        : m_given(true)
        , m_value(std::move(value))
    {
    }
    OptionalChange(std::optional<T> value)
        : m_given(true)
        , m_value(std::move(value))
    {
    }

    std::optional<T> applyTo(const std::optional<T> &current) const { return m_given ? m_value : current; }

    bool isGiven() const { return m_given; }
    bool isCleared() const { return m_given && !m_value; }
    // The new value; none when not given or cleared.
    const std::optional<T> &value() const { return m_value; }

    bool operator==(const OptionalChange &) const = default;

private:
    bool m_given = false;
    std::optional<T> m_value;
};
