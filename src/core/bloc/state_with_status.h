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

// For states whose `messageOverride` marks `message` as the whole text to show: the mark belongs to the
// one step that sets it, so every other step clears it.
template <typename State>
State stateWithStatusAndOverride(State state, decltype(State::status) status,
                                 std::optional<QString> message = std::nullopt, bool messageOverride = false)
{
    state = stateWithStatus(std::move(state), status, std::move(message));
    state.messageOverride = messageOverride;
    return state;
}
