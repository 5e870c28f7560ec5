#pragma once

#include <optional>
#include <utility>

#include <QString>

// The state as it is with `status` and, when given, `message`: how a holder reports that a step
// started, ended or failed when nothing else of its state changes.
template <typename State>
State stateWithStatus(State state, decltype(State::status) status, std::optional<QString> message = std::nullopt)
{
    state.status = status;
    if (message)
        state.message = std::move(*message);
    return state;
}
