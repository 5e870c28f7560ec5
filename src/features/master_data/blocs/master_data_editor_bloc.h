#pragma once

#include <exception>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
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

    // Stores `record`: `create(record)` when asked to create or while the editor holds no record in
    // `held`, else `update(held record, record)`. The backend's answer becomes the held record.
    template <typename Record, typename Create, typename Update>
    QCoro::Task<void> saveRecord(std::optional<Record> State::*held, Record record, bool create, Create createRecord,
                                 Update updateRecord)
    {
        emitStatus(StepStatus::loading);
        try {
            Record stored;
            if (create || !(this->state().*held)) {
                stored = co_await this->guard(createRecord(record));
            } else {
                const Record loaded = *(this->state().*held);
                stored = co_await this->guard(updateRecord(loaded, record));
            }
            State saved = this->state();
            saved.status = StepStatus::saved;
            if constexpr (requires { saved.messageOverride; })
                saved.messageOverride = false;
            saved.*held = stored;
            this->emitState(std::move(saved));
        } catch (const std::exception &error) {
            emitFailure(this->logError(QString(), error));
        }
    }

    // Deletes through `removeRecord()`; `deleted` follows only once the backend confirmed it. A failure
    // is logged after `logSentence`.
    template <typename Remove> QCoro::Task<void> deleteRecord(Remove removeRecord, QString logSentence = {})
    {
        emitStatus(StepStatus::loading);
        try {
            co_await this->guard(removeRecord());
            emitStatus(StepStatus::deleted);
        } catch (const std::exception &error) {
            emitFailure(this->logError(logSentence, error));
        }
    }
};

} // namespace master_data
