#pragma once

#include <exception>
#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QString>

#include "core/bloc/bloc_base.h"

namespace master_data {

// What every master-data editor is asked to do with its record.
template <typename Record> struct AddRecord {
    Record record;
    bool operator==(const AddRecord &) const = default;
};
template <typename Record> struct EditRecord {
    Record record;
    bool operator==(const EditRecord &) const = default;
};
template <typename Record> struct DeleteRecord {
    Record record;
    bool operator==(const DeleteRecord &) const = default;
};

// The master-data editors change their state by its status alone while a step runs, and take the
// error's text on a failure. An editor whose state has `messageOverride` (a message of its own that
// replaces the usual one) drops that flag with each of these states.
//
// A save or delete that arrives while another step runs is ignored. The log names those steps by the
// event and `recordName` ("AddProcess", "DeleteStatus").
template <typename State, typename Record> class MasterDataEditorBloc : public Bloc<State> {
public:
    void add(const AddRecord<Record> &event)
    {
        if (!busy())
            this->run(onSave(event.record, true), QStringLiteral("Add") + m_recordName);
    }
    void add(const EditRecord<Record> &event)
    {
        if (!busy())
            this->run(onSave(event.record, false), QStringLiteral("Edit") + m_recordName);
    }
    void add(const DeleteRecord<Record> &event)
    {
        if (!busy())
            this->run(onDelete(event.record), QStringLiteral("Delete") + m_recordName);
    }

protected:
    // Not `Status`: the editor of statuses means the record by that name.
    using StepStatus = decltype(State::status);

    MasterDataEditorBloc(QString name, QString recordName, State initial, QObject *parent)
        : Bloc<State>(std::move(name), std::move(initial), parent)
        , m_recordName(std::move(recordName))
    {
    }

    // Stores `record` (create when asked to or while the editor holds none) or deletes it.
    virtual QCoro::Task<void> onSave(Record record, bool create) = 0;
    virtual QCoro::Task<void> onDelete(Record record) = 0;

    bool busy() const { return this->state().status == StepStatus::loading; }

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
    // `held`, else `update(held record, record)`. The backend's answer becomes the held record; a
    // created one passes `created` first. A failure is logged after `createLog` or `updateLog`.
    template <typename Create, typename Update>
    QCoro::Task<void> saveRecord(std::optional<Record> State::*held, Record record, bool create, Create createRecord,
                                 Update updateRecord, QString createLog = {}, QString updateLog = {})
    {
        emitStatus(StepStatus::loading);
        try {
            Record stored;
            if (create || !(this->state().*held)) {
                stored = co_await this->guard(createRecord(record));
                created(stored);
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
            emitFailure(this->logError(create ? createLog : updateLog, error));
        }
    }

    // Runs with a record the backend created, before the state shows it.
    virtual void created(const Record &) {}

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

private:
    QString m_recordName;
};

} // namespace master_data
