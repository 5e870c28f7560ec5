#include "features/scheduled_work/blocs/work_plan_lookups.h"

#include <algorithm>

#include "branch_repository/all_branches.h"
#include "branch_repository/branch_repository.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "scheduled_work_repository/scheduled_work_repository.h"

namespace scheduled_work {

QCoro::Task<std::optional<std::map<int, QString>>>
loggedBranchNames(const std::function<QCoro::Task<std::map<int, QString>>()> &load, QString failureSentence)
{
    try {
        co_return co_await load();
    } catch (const std::exception &error) {
        logger().warning(failureSentence + wire::what(error), wire::what(error), currentStackTrace());
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<std::map<int, QString>>>
branchNamesOnce(const std::function<QCoro::Task<std::map<int, QString>>()> &load,
                std::optional<std::map<int, QString>> &cache, QString failureSentence)
{
    if (cache) {
        // Returned as a copy: handing the cache itself to co_return would move it away.
        std::optional<std::map<int, QString>> cached = cache;
        co_return cached;
    }
    std::optional<std::map<int, QString>> names = co_await loggedBranchNames(load, std::move(failureSentence));
    if (names)
        cache = names;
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

QCoro::Task<bool> deductsLegalBreaksOnce(ScheduledWorkRepository &repository, std::optional<bool> &cache)
{
    if (cache)
        co_return *cache;
    try {
        const TimeTrackingSettings settings = co_await repository.getTimeTrackingSettings();
        cache = settings.deductLegalBreaks;
        co_return settings.deductLegalBreaks;
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Zeiterfassungs-Einstellungen konnten nicht geladen werden ") +
                         wire::what(error));
        co_return false;
    }
}

} // namespace scheduled_work
