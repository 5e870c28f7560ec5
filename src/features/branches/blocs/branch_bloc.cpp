#include "features/branches/blocs/branch_bloc.h"

#include <functional>

#include "branch_repository/branch_repository.h"
#include "core/bloc/paged_list.h"

namespace branches {

BranchBloc::BranchBloc(std::shared_ptr<BranchRepository> repository, QObject *parent)
    : PagedListBloc<BranchState>(QStringLiteral("BranchBloc"), BranchState{}, parent)
    , m_repository(std::move(repository))
{
}

void BranchBloc::onClose()
{
    stopTopic(m_repository);
}

void BranchBloc::add(const BranchSubscribe &)
{
    if (followsTopic())
        return;
    reloadOnTopic(m_repository->branch(), [this] { return onLoad(LoadBranch{state().offset, state().query}); });
}

void BranchBloc::add(const LoadBranch &event)
{
    run(onLoad(event), QStringLiteral("LoadBranch"));
}

QCoro::Task<void> BranchBloc::onLoad(LoadBranch event)
{
    const std::function fetch = [repository = m_repository](QString search, int offset) {
        return repository->queryBranchs(std::move(search), listPageSize, offset);
    };
    const QString failureSentence = QStringLiteral("Fehler beim Laden der Filialen ");
    co_await loadPage(event.offset, event.query, fetch, failureSentence, KeptListQuery::asked);
}

} // namespace branches
