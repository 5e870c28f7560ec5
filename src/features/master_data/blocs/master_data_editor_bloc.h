#pragma once

#include <optional>
#include <utility>

#include <QString>

#include "core/bloc/editor_bloc.h"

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

// The master-data editors take the three record events above. A save or delete that arrives while
// another step runs is ignored, and so is one while the editor loads (its lists or its record). The
// log names those steps by the event and `recordName` ("AddProcess", "DeleteStatus").
template <typename State, typename Record> class MasterDataEditorBloc : public EditorBloc<State, Record> {
public:
    void add(const AddRecord<Record> &event)
    {
        if (!loading())
            this->save(event.record, true, QStringLiteral("Add") + m_recordName);
    }
    void add(const EditRecord<Record> &event)
    {
        if (!loading())
            this->save(event.record, false, QStringLiteral("Edit") + m_recordName);
    }
    void add(const DeleteRecord<Record> &event)
    {
        if (!loading())
            this->remove(event.record, QStringLiteral("Delete") + m_recordName);
    }

protected:
    using typename EditorBloc<State, Record>::StepStatus;

    MasterDataEditorBloc(QString name, QString recordName, State initial, std::optional<Record> State::*held,
                         EditorTexts texts, EditorCalls<Record> calls, QObject *parent)
        : EditorBloc<State, Record>(std::move(name), std::move(initial), held, std::move(texts), std::move(calls),
                                    parent)
        , m_recordName(std::move(recordName))
    {
    }

private:
    bool loading() const { return this->state().status == StepStatus::loading; }

    QString m_recordName;
};

} // namespace master_data
