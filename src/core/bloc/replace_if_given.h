#pragma once

#include <utility>

// One step of a state's copyWith: a change that was given (an engaged optional) replaces the field,
// one not given keeps it. A change passed as an rvalue is moved in.
template <typename Field, typename Change> void replaceIfGiven(Field &field, Change &&change)
{
    if (change)
        field = *std::forward<Change>(change);
}
