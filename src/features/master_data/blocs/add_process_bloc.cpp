#include "features/master_data/blocs/add_process_bloc.h"

#include "process_repository/process_repository.h"

namespace master_data {

AddProcessBloc::AddProcessBloc(std::shared_ptr<ProcessRepository> repository, std::optional<Process> process,
                               QObject *parent)
    : MasterDataEditorBloc<AddProcessState>(QStringLiteral("AddProcessBloc"),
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

void AddProcessBloc::add(const AddProcess &event)
{
    if (state().status != AddProcessStatus::loading)
        run(onSave(event.process, true), QStringLiteral("AddProcess"));
}

void AddProcessBloc::add(const EditProcess &event)
{
    if (state().status != AddProcessStatus::loading)
        run(onSave(event.process, false), QStringLiteral("EditProcess"));
}

void AddProcessBloc::add(const DeleteProcess &event)
{
    if (state().status != AddProcessStatus::loading)
        run(onDelete(event.process), QStringLiteral("DeleteProcess"));
}

QCoro::Task<void> AddProcessBloc::onSave(Process process, bool create)
{
    emitStatus(AddProcessStatus::loading);
    try {
        Process stored;
        if (create || !state().process) {
            stored = co_await guard(m_repository->createProcess(process));
        } else {
            const Process loaded = *state().process;
            stored = co_await guard(m_repository->updateProcess(loaded, process));
        }
        AddProcessState saved = state();
        saved.status = AddProcessStatus::saved;
        saved.process = stored;
        emitState(saved);
    } catch (const std::exception &error) {
        const QString text = logError(QString(), error);
        emitFailure(text);
    }
}

QCoro::Task<void> AddProcessBloc::onDelete(Process process)
{
    emitStatus(AddProcessStatus::loading);
    try {
        co_await guard(m_repository->deleteProcess(process));
        emitStatus(AddProcessStatus::deleted);
    } catch (const std::exception &error) {
        const QString text = logError(QString(), error);
        emitFailure(text);
    }
}

} // namespace master_data
