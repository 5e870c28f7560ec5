/*
 * Fetches the branches with an empty search and no count, and passes on the list without the
 * total.
 */
#include "branch_repository/all_branches.h"

#include "branch_repository/branch_repository.h"

QCoro::Task<QList<Branch>> allBranches(BranchRepository &branches)
{
    const QString search;
    const std::optional<int> all;
    auto [total, list] = co_await branches.queryBranchs(search, all);
    Q_UNUSED(total);
    co_return list;
}
