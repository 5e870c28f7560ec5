#include "features/master_data/blocs/record_editor_bloc.h"

#include <QVariant>

#include "condition_repository/condition_repository.h"
#include "core/local_cache.h"
#include "error_repository/error_repository.h"

namespace master_data {

template <typename Record>
RecordEditorBloc<Record>::RecordEditorBloc(QString name, std::optional<Record> record,
                                           RecordEditorSource<Record> source, QObject *parent)
    : Bloc<State>(std::move(name), State{.record = std::move(record)}, parent)
    , m_source(std::move(source))
{
}

template <typename Record> void RecordEditorBloc<Record>::add(const AddRecord<Record> &event)
{
    if (this->state().status == RecordEditorStatus::loading)
        return;
    this->run(onSave(event.record, true), QStringLiteral("Add"));
}

template <typename Record> void RecordEditorBloc<Record>::add(const EditRecord<Record> &event)
{
    if (this->state().status == RecordEditorStatus::loading)
        return;
    this->run(onSave(event.record, false), QStringLiteral("Edit"));
}

template <typename Record> void RecordEditorBloc<Record>::add(const DeleteRecord<Record> &event)
{
    if (this->state().status == RecordEditorStatus::loading)
        return;
    this->run(onDelete(event.record), QStringLiteral("Delete"));
}

template <typename Record> QCoro::Task<void> RecordEditorBloc<Record>::onSave(Record record, bool create)
{
    State loading = this->state();
    loading.status = RecordEditorStatus::loading;
    this->emitState(loading);
    try {
        Record stored;
        if (create || !this->state().record) {
            stored = co_await this->guard(m_source.create(record));
            if (m_source.onCreated)
                m_source.onCreated(stored);
        } else {
            const Record loaded = *this->state().record;
            stored = co_await this->guard(m_source.update(loaded, record));
        }
        State saved = this->state();
        saved.status = RecordEditorStatus::saved;
        saved.record = stored;
        this->emitState(saved);
    } catch (const std::exception &error) {
        const QString text = this->logError(create ? m_source.createLog : m_source.updateLog, error);
        State failed = this->state();
        failed.status = RecordEditorStatus::error;
        failed.message = text;
        this->emitState(failed);
    }
}

template <typename Record> QCoro::Task<void> RecordEditorBloc<Record>::onDelete(Record record)
{
    State loading = this->state();
    loading.status = RecordEditorStatus::loading;
    this->emitState(loading);
    try {
        co_await this->guard(m_source.remove(record));
        State deleted = this->state();
        deleted.status = RecordEditorStatus::deleted;
        this->emitState(deleted);
    } catch (const std::exception &error) {
        const QString text = this->logError(m_source.deleteLog, error);
        State failed = this->state();
        failed.status = RecordEditorStatus::error;
        failed.message = text;
        this->emitState(failed);
    }
}

template class RecordEditorBloc<Error>;
template class RecordEditorBloc<Condition>;

AddErrorBloc::AddErrorBloc(std::optional<Error> error, std::shared_ptr<ErrorRepository> repository, QObject *parent)
    : RecordEditorBloc<Error>(
          QStringLiteral("AddErrorBloc"), std::move(error),
          {.create = [repository](Error error) { return repository->createError(std::move(error)); },
           .update =
               [repository](Error loaded, Error edited) {
                   return repository->updateError(std::move(loaded), std::move(edited));
               },
           .remove = [repository](Error error) { return repository->deleteError(std::move(error)); },
           .createLog = QStringLiteral("Fehler beim Erstellen eines Fehlers "),
           .updateLog = QStringLiteral("Fehler beim Bearbeiten eines Fehlers "),
           .deleteLog = QStringLiteral("Fehler beim Löschen eines Fehlers "),
           .onCreated =
               [](const Error &created) {
                   cache().insert(QStringLiteral("createdError"), QVariant::fromValue(created));
               }},
          parent)
{
}

AddConditionBloc::AddConditionBloc(std::optional<Condition> condition, std::shared_ptr<ConditionRepository> repository,
                                   QObject *parent)
    : RecordEditorBloc<Condition>(
          QStringLiteral("AddConditionBloc"), std::move(condition),
          {.create = [repository](Condition condition) { return repository->createCondition(std::move(condition)); },
           .update =
               [repository](Condition loaded, Condition edited) {
                   return repository->updateCondition(std::move(loaded), std::move(edited));
               },
           .remove = [repository](Condition condition) { return repository->deleteCondition(std::move(condition)); },
           .createLog = QStringLiteral("Fehler beim Erstellen eines Zustands "),
           .updateLog = QStringLiteral("Fehler beim Bearbeiten eines Zustands "),
           .deleteLog = QStringLiteral("Fehler beim Löschen eines Zustands ")},
          parent)
{
}

} // namespace master_data
