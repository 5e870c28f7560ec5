#pragma once

// The base of an event that carries nothing: its type alone says what happened, so any two of one type
// are equal. Derive as `struct LoadBranches : EmptyEvent<LoadBranches> {};`; naming the event keeps two
// kinds from comparing equal to each other.
template <typename Event> struct EmptyEvent {
    bool operator==(const EmptyEvent &) const = default;
};
