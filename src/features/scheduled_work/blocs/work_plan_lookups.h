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
// per holder: `cache` keeps the first answer.

// The branch names (number to name) through `load`; a failed load is logged after `failureSentence`
// and gives none.
QCoro::Task<std::optional<std::map<int, QString>>>
loggedBranchNames(const std::function<QCoro::Task<std::map<int, QString>>()> &load, QString failureSentence);
// The same, asked only while `cache` holds no earlier answer.
QCoro::Task<std::optional<std::map<int, QString>>>
branchNamesOnce(const std::function<QCoro::Task<std::map<int, QString>>()> &load,
                std::optional<std::map<int, QString>> &cache, QString failureSentence);

// Whether any of `times` was stamped at a branch: only then are the branch names worth asking for.
bool stampedAtBranch(const QList<TrackedTime> &times);

// Every branch's name by its number, from the branch list asked without a search text and a limit.
QCoro::Task<std::map<int, QString>> loadBranchNames(std::shared_ptr<BranchRepository> branches);

// Whether the shop deducts legal breaks from worked times; a failed read is logged and counts as no.
QCoro::Task<bool> deductsLegalBreaksOnce(ScheduledWorkRepository &repository, std::optional<bool> &cache);

} // namespace scheduled_work
