/*
 * Turns the two load events into coroutines that fill one shared state. The branches are fetched
 * whole and written into that state directly, while the workers go through the inherited page
 * loading, which receives a fetch function and a rule for what stays visible meanwhile.
 */
#include "features/workers/blocs/worker_bloc.h"

#include <functional>

#include "branch_repository/all_branches.h"
#include "branch_repository/branch_repository.h"
#include "core/bloc/state_with_status.h"
#include "core/json/wire.h"
#include "user_repository/user_repository.h"

namespace workers {

WorkerBloc::WorkerBloc(std::shared_ptr<BranchRepository> branches, std::shared_ptr<UserRepository> users,
                       QObject *parent)
    : PagedListBloc<WorkerState>(QStringLiteral("WorkerBloc"), {}, parent)
    , m_branches(std::move(branches))
    , m_users(std::move(users))
{
}

void WorkerBloc::add(const LoadBranchesWorker &)
{
    run(onLoadBranches(), QStringLiteral("LoadBranchesWorker"));
}

void WorkerBloc::add(const LoadWorker &event)
{
    run(onLoadWorker(event), QStringLiteral("LoadWorker"));
}

QCoro::Task<void> WorkerBloc::onLoadBranches()
{
    emitState(stateWithStatus(state(), WorkerStatus::loading));
    try {
        // Every branch, so that a worker of the 26th branch still shows it.
        const QList<Branch> branches = co_await guard(allBranches(*m_branches));
        // Read again after the await, since the state may have changed while the request was under
        // way; a copy taken before it would overwrite a page of workers loaded in between.
        WorkerState loaded = state();
        loaded.branches = branches;
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        logError(QString(), error);
        emitState(
            stateWithStatus(state(), WorkerStatus::error, QStringLiteral("Filialen konnten nicht geladen werden")));
    }
}

QCoro::Task<void> WorkerBloc::onLoadWorker(LoadWorker event)
{
    // Captures a shared pointer of its own, so the repository stays alive as long as the function
    // does. The text argument is ignored.
    const std::function fetch = [users = m_users](const QString &, int offset) {
        const std::optional<int> count = listPageSize;
        return users->queryUsers(count, offset);
    };
    // The page shown stays while the next one loads and after a failure.
    ListLoadRules<WorkerState> rules{.base = ListLoadBase::current};
    co_await loadPage(event.offset, std::nullopt, fetch, std::move(rules));
}

} // namespace workers
