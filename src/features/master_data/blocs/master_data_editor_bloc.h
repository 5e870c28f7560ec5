#pragma once

#include <utility>

#include <QString>

#include "core/bloc/bloc_base.h"

namespace master_data {

// The master-data editors change their state by its status alone while a step runs, and take the
// error's text on a failure. An editor whose state has `messageOverride` (a message of its own that
// replaces the usual one) drops that flag with each of these states.
template <typename State> class MasterDataEditorBloc : public Bloc<State> {
protected:
    using Bloc<State>::Bloc;
    // Not `Status`: the editor of statuses means the record by that name.
    using StepStatus = decltype(State::status);

    void emitStatus(StepStatus status)
    {
        State next = this->state();
        next.status = status;
        if constexpr (requires { next.messageOverride; })
            next.messageOverride = false;
        this->emitState(std::move(next));
    }

    void emitFailure(QString message)
    {
        State next = this->state();
        next.status = StepStatus::error;
        if constexpr (requires { next.messageOverride; })
            next.messageOverride = false;
        next.message = std::move(message);
        this->emitState(std::move(next));
    }
};

} // namespace master_data
