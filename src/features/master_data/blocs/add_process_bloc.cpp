#include "features/master_data/blocs/add_process_bloc.h"

#include "process_repository/process_repository.h"

namespace master_data {

AddProcessBloc::AddProcessBloc(std::shared_ptr<ProcessRepository> repository, std::optional<Process> process,
                               QObject *parent)
    : MasterDataEditorBloc(QStringLiteral("AddProcessBloc"), QStringLiteral("Process"),
                           AddProcessState{.process = process,
                                           .main = process && process->main,
                                           .important = process && process->important},
                           parent)
    , m_repository(std::move(repository))
{
}

void AddProcessBloc::add(const ChangeMain &event)
{
    AddProcessState next = state();
    next.main = event.value;
    emitState(next);
}

void AddProcessBloc::add(const ChangeImportant &event)
{
    AddProcessState next = state();
    next.important = event.value;
    emitState(next);
}

QCoro::Task<void> AddProcessBloc::onSave(Process process, bool create)
{
    return saveRecord(
        &AddProcessState::process, std::move(process), create,
        [repository = m_repository](Process created) { return repository->createProcess(std::move(created)); },
        [repository = m_repository](Process loaded, Process edited) {
            return repository->updateProcess(std::move(loaded), std::move(edited));
        });
}

QCoro::Task<void> AddProcessBloc::onDelete(Process process)
{
    return deleteRecord([repository = m_repository, process] { return repository->deleteProcess(process); });
}

} // namespace master_data
