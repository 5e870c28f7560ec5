#pragma once

// The other form of a record whose model and wire entity both derive from one plain `Fields` struct
// (kept as aggregates, so that callers may build them by naming fields; see data_backed.h for the
// records that need not be): a `To` holding the `Fields` part of `from` and nothing else.
template <typename To, typename Fields, typename From> To fromSharedFields(const From &from)
{
    To to;
    static_cast<Fields &>(to) = static_cast<const Fields &>(from);
    return to;
}
