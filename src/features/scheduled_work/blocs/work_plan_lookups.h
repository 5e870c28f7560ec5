#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "scheduled_work_repository/models/time_tracking_records.h"

class BranchRepository;
class ScheduledWorkRepository;

namespace scheduled_work {

// What the work plan and the work times look up beside their records, each asked of the server once
// per holder: the holder keeps the first answer in a `KeptAnswer`.
//
// These run beside a holder's handler and may outlive the holder (a page left while its week loads:
// its handler ends at its next guard, the lookups it started run on). So each owns everything it
// touches: the loader and the repository by value, the kept answer through a shared pointer.

using BranchNamesLoader = std::function<QCoro::Task<std::map<int, QString>>()>;

// An answer a holder asks for once, shared with the lookups that fill it.
template <typename Answer> using KeptAnswer = std::shared_ptr<std::optional<Answer>>;
template <typename Answer> KeptAnswer<Answer> noAnswerKept()
{
    return std::make_shared<std::optional<Answer>>();
}

// The branch names (number to name) through `load`; a failed load is logged after `failureSentence`
// and gives none.
QCoro::Task<std::optional<std::map<int, QString>>> loggedBranchNames(BranchNamesLoader load, QString failureSentence);
// The same, asked only while `kept` holds no earlier answer.
QCoro::Task<std::optional<std::map<int, QString>>>
branchNamesOnce(BranchNamesLoader load, KeptAnswer<std::map<int, QString>> kept, QString failureSentence);

// Whether any of `times` was stamped at a branch: only then are the branch names worth asking for.
bool stampedAtBranch(const QList<TrackedTime> &times);

// Every branch's name by its number, from the branch list asked without a search text and a limit.
QCoro::Task<std::map<int, QString>> loadBranchNames(std::shared_ptr<BranchRepository> branches);

// Whether the shop deducts legal breaks from worked times, asked only while `kept` holds no earlier
// answer; a failed read is logged and counts as no (and is asked again next time).
QCoro::Task<bool> deductsLegalBreaksOnce(std::shared_ptr<ScheduledWorkRepository> repository, KeptAnswer<bool> kept);

} // namespace scheduled_work
