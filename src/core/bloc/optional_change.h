#pragma once

#include <optional>
#include <utility>

// Marks an optional field to be cleared by a state's `copyWith`.
struct Cleared {};
inline constexpr Cleared cleared{};

// Marks an optional field to be kept by a `copyWith` whose changes clear it when not given.
struct Kept {};
inline constexpr Kept kept{};

// What a change that was not given does to its field.
enum class NotGiven { keeps, clears };

// One optional field of a `copyWith`: a value replaces it, `cleared` clears it, `kept` keeps it, and a
// change not given keeps it, or for a field that belongs to the one state emitted for it
// (`NotGiven::clears`) clears it. `std::nullopt` is deliberately not accepted, so "keep" and "clear"
// never look alike.
template <typename T, NotGiven notGiven = NotGiven::keeps> class OptionalChange {
public:
    OptionalChange() = default;
    OptionalChange(Kept)
        : m_kept(true)
    {
    }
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

    std::optional<T> applyTo(const std::optional<T> &current) const
    {
        if (m_given)
            return m_value;
        if (m_kept || notGiven == NotGiven::keeps)
            return current;
        return std::nullopt;
    }

    bool isGiven() const { return m_given; }
    bool isCleared() const { return m_given && !m_value; }
    // The new value; none when not given or cleared.
    const std::optional<T> &value() const { return m_value; }

    bool operator==(const OptionalChange &) const = default;

private:
    bool m_given = false;
    bool m_kept = false;
    std::optional<T> m_value;
};
