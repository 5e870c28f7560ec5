#include "features/workers/blocs/worker_bloc.h"

#include "branch_repository/all_branches.h"
#include "branch_repository/branch_repository.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire.h"
#include "user_repository/user_repository.h"

namespace workers {

WorkerState WorkerState::copyWith(Changes changes) const
{
    WorkerState next = *this;
    replaceIfGiven(next.status, std::move(changes.status));
    replaceIfGiven(next.data, std::move(changes.data));
    replaceIfGiven(next.totalDocumentCount, std::move(changes.totalDocumentCount));
    replaceIfGiven(next.offset, std::move(changes.offset));
    replaceIfGiven(next.branches, std::move(changes.branches));
    replaceIfGiven(next.message, std::move(changes.message));
    return next;
}

WorkerBloc::WorkerBloc(std::shared_ptr<BranchRepository> branches, std::shared_ptr<UserRepository> users,
                       QObject *parent)
    : Bloc<WorkerState>(QStringLiteral("WorkerBloc"), {}, parent)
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
    emitState(state().copyWith({.status = WorkerStatus::loading}));
    try {
        // Every branch, so that a worker of the 26th branch still shows it.
        const QList<Branch> branches = co_await guard(allBranches(*m_branches));
        emitState(state().copyWith({.branches = branches}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        logError(QString(), error);
        emitState(state().copyWith(
            {.status = WorkerStatus::error, .message = QStringLiteral("Filialen konnten nicht geladen werden")}));
    }
}

QCoro::Task<void> WorkerBloc::onLoadWorker(LoadWorker event)
{
    const quint64 ticket = m_latest.start();
    const int offset = clampListOffset(event.offset, state().totalDocumentCount);
    emitState(state().copyWith({.status = WorkerStatus::loading}));
    try {
        const std::optional<int> count = listPageSize;
        auto [total, users] = co_await guard(m_users->queryUsers(count, offset));
        if (!m_latest.isLatest(ticket))
            co_return;
        emitState(state().copyWith(
            {.status = WorkerStatus::loaded, .data = users, .totalDocumentCount = total, .offset = offset}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        if (!m_latest.isLatest(ticket))
            co_return;
        const QString text = logError(QString(), error);
        emitState(state().copyWith({.status = WorkerStatus::error, .message = text}));
    }
}

} // namespace workers
