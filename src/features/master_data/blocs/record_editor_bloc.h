#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "condition_repository/models/condition.h"
#include "error_repository/models/error.h"
#include "features/master_data/blocs/master_data_editor_bloc.h"

class ConditionRepository;
class ErrorRepository;

namespace master_data {

// `deleted` follows a delete the backend confirmed: only then does the editor page close.
enum class RecordEditorStatus { initial, loading, loaded, saved, deleted, error };

// The state of the small catalogue editors whose form is the record itself (errors, conditions).
template <typename Record> struct RecordEditorState {
    RecordEditorStatus status = RecordEditorStatus::initial;
    std::optional<Record> record{}; // none for a new record; after a save, what the backend returned
    std::optional<QString> message{};

    bool operator==(const RecordEditorState &) const = default;
};

// Create, update and delete of one catalogue record.
template <typename Record> class RecordEditorBloc : public MasterDataEditorBloc<RecordEditorState<Record>, Record> {
public:
    using State = RecordEditorState<Record>;

    // `onCreated` runs with a created record before the state shows it (hands it to the opener).
    RecordEditorBloc(QString name, std::optional<Record> record, EditorCalls<Record> calls, EditorTexts texts,
                     std::function<void(const Record &)> onCreated = {}, QObject *parent = nullptr);

private:
    void recordCreated(const Record &record) override;

    std::function<void(const Record &)> m_onCreated;
};

extern template class RecordEditorBloc<Error>;
extern template class RecordEditorBloc<Condition>;

using AddErrorState = RecordEditorState<Error>;
using AddErrorStatus = RecordEditorStatus;
using AddError = AddRecord<Error>;
using EditError = EditRecord<Error>;
using DeleteError = DeleteRecord<Error>;
using AddConditionState = RecordEditorState<Condition>;
using AddConditionStatus = RecordEditorStatus;
using AddCondition = AddRecord<Condition>;
using EditCondition = EditRecord<Condition>;
using DeleteCondition = DeleteRecord<Condition>;

// Every created error also goes to the cache entry "createdError" for the page that opened the editor.
class AddErrorBloc : public RecordEditorBloc<Error> {
public:
    AddErrorBloc(std::optional<Error> error, std::shared_ptr<ErrorRepository> repository, QObject *parent = nullptr);
};

class AddConditionBloc : public RecordEditorBloc<Condition> {
public:
    AddConditionBloc(std::optional<Condition> condition, std::shared_ptr<ConditionRepository> repository,
                     QObject *parent = nullptr);
};

} // namespace master_data
