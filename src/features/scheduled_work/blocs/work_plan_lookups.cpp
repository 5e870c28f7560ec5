#include "features/scheduled_work/blocs/work_plan_lookups.h"

#include <algorithm>

#include "branch_repository/all_branches.h"
#include "branch_repository/branch_repository.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "scheduled_work_repository/scheduled_work_repository.h"

namespace scheduled_work {

QCoro::Task<std::optional<std::map<int, QString>>> loggedBranchNames(BranchNamesLoader load, QString failureSentence)
{
    try {
        co_return co_await load();
    } catch (const std::exception &error) {
        logger().warning(failureSentence + wire::what(error), wire::what(error), currentStackTrace());
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<std::map<int, QString>>>
branchNamesOnce(BranchNamesLoader load, KeptAnswer<std::map<int, QString>> kept, QString failureSentence)
{
    if (*kept) {
        // Returned as a copy: handing the kept answer itself to co_return would move it away.
        std::optional<std::map<int, QString>> names = *kept;
        co_return names;
    }
    std::optional<std::map<int, QString>> names =
        co_await loggedBranchNames(std::move(load), std::move(failureSentence));
    if (names)
        *kept = names;
    co_return names;
}

bool stampedAtBranch(const QList<TrackedTime> &times)
{
    return std::any_of(times.begin(), times.end(), [](const TrackedTime &time) {
        return time.startBranchNumber.has_value() || time.endBranchNumber.has_value();
    });
}

QCoro::Task<std::map<int, QString>> loadBranchNames(std::shared_ptr<BranchRepository> branches)
{
    const QList<Branch> list = co_await allBranches(*branches);
    std::map<int, QString> names;
    for (const Branch &branch : list)
        names[branch.branchNumber] = branch.name;
    co_return names;
}

QCoro::Task<bool> deductsLegalBreaksOnce(std::shared_ptr<ScheduledWorkRepository> repository, KeptAnswer<bool> kept)
{
    if (*kept)
        co_return **kept;
    try {
        const TimeTrackingSettings settings = co_await repository->getTimeTrackingSettings();
        *kept = settings.deductLegalBreaks;
        co_return settings.deductLegalBreaks;
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Zeiterfassungs-Einstellungen konnten nicht geladen werden ") +
                         wire::what(error));
        co_return false;
    }
}

} // namespace scheduled_work
