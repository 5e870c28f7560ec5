#include "features/master_data/blocs/record_editor_bloc.h"

#include <QVariant>

#include "condition_repository/condition_repository.h"
#include "core/local_cache.h"
#include "error_repository/error_repository.h"

namespace master_data {

template <typename Record>
RecordEditorBloc<Record>::RecordEditorBloc(QString name, std::optional<Record> record, EditorCalls<Record> calls,
                                           EditorTexts texts, std::function<void(const Record &)> onCreated,
                                           QObject *parent)
    : MasterDataEditorBloc<State, Record>(std::move(name), QString(), State{.record = std::move(record)},
                                          &State::record, std::move(texts), std::move(calls), parent)
    , m_onCreated(std::move(onCreated))
{
}

template <typename Record> void RecordEditorBloc<Record>::recordCreated(const Record &record)
{
    if (m_onCreated)
        m_onCreated(record);
}

template class RecordEditorBloc<Error>;
template class RecordEditorBloc<Condition>;

AddErrorBloc::AddErrorBloc(std::optional<Error> error, std::shared_ptr<ErrorRepository> repository, QObject *parent)
    : RecordEditorBloc<Error>(
          QStringLiteral("AddErrorBloc"), std::move(error),
          {.create = callOf(repository, &ErrorRepository::createError),
           .update = callOf(repository, &ErrorRepository::updateError),
           .remove = callOf(repository, &ErrorRepository::deleteError)},
          {.create = {.logSentence = QStringLiteral("Fehler beim Erstellen eines Fehlers ")},
           .update = {.logSentence = QStringLiteral("Fehler beim Bearbeiten eines Fehlers ")},
           .remove = {.logSentence = QStringLiteral("Fehler beim Löschen eines Fehlers ")}},
          [](const Error &created) { cache().insert(QStringLiteral("createdError"), QVariant::fromValue(created)); },
          parent)
{
}

AddConditionBloc::AddConditionBloc(std::optional<Condition> condition, std::shared_ptr<ConditionRepository> repository,
                                   QObject *parent)
    : RecordEditorBloc<Condition>(QStringLiteral("AddConditionBloc"), std::move(condition),
                                  {.create = callOf(repository, &ConditionRepository::createCondition),
                                   .update = callOf(repository, &ConditionRepository::updateCondition),
                                   .remove = callOf(repository, &ConditionRepository::deleteCondition)},
                                  {.create = {.logSentence = QStringLiteral("Fehler beim Erstellen eines Zustands ")},
                                   .update = {.logSentence = QStringLiteral("Fehler beim Bearbeiten eines Zustands ")},
                                   .remove = {.logSentence = QStringLiteral("Fehler beim Löschen eines Zustands ")}},
                                  {}, parent)
{
}

} // namespace master_data
