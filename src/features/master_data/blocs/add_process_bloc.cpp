/*
 * Holds the editing state of one process and turns the two flag events into new states. Creating,
 * updating and deleting go to the base class as bound repository calls. A process handed in seeds
 * the flags; after that an event changes the flag in the state and leaves the state's process as
 * it was.
 */
#include "features/master_data/blocs/add_process_bloc.h"

#include "process_repository/process_repository.h"

namespace master_data {

// Base classes are initialised before members, so callOf gets the repository before the move into
// m_repository empties it. Without a process both flags start as false.
AddProcessBloc::AddProcessBloc(std::shared_ptr<ProcessRepository> repository, std::optional<Process> process,
                               QObject *parent)
    : MasterDataEditorBloc(QStringLiteral("AddProcessBloc"), QStringLiteral("Process"),
                           AddProcessState{.process = process,
                                           .main = process && process->main,
                                           .important = process && process->important},
                           &AddProcessState::process, {},
                           {.create = callOf(repository, &ProcessRepository::createProcess),
                            .update = callOf(repository, &ProcessRepository::updateProcess),
                            .remove = callOf(repository, &ProcessRepository::deleteProcess)},
                           parent)
    , m_repository(std::move(repository))
{
}

void AddProcessBloc::add(const ChangeMain &event)
{
    // The handler edits a copy of the whole state, so status, message and the other flag carry
    // over.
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

} // namespace master_data
