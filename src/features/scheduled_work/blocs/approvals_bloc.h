#pragma once

#include <exception>
#include <map>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "core/bloc/empty_event.h"
#include "scheduled_work_repository/models/time_tracking_records.h"

class BranchRepository;
class ScheduledWorkRepository;

namespace scheduled_work {

enum class ApprovalsStatus { initial, loading, loaded, error };

struct ApprovalsState {
    ApprovalsStatus status = ApprovalsStatus::initial;
    QList<Vacation> vacations;       // open absence requests, start ascending
    QList<TrackedTime> trackedTimes; // tracked times waiting for review, start ascending
    std::map<int, QString> branchNames;
    int vacationReviewCount = 0; // absence decisions that succeeded since creation; only grows
    std::optional<QString> message;
    std::optional<QString> actionError; // replaced by every copy, so it is reported once

    bool operator==(const ApprovalsState &) const = default;

    // A copy to change and emit: the action error is reported once, so a copy forgets it.
    ApprovalsState next() const
    {
        ApprovalsState copy = *this;
        copy.actionError.reset();
        return copy;
    }

    int openCount() const { return int(vacations.size() + trackedTimes.size()); }
};

struct LoadApprovals : EmptyEvent<LoadApprovals> {};
struct ReviewVacationRequest {
    Vacation vacation;
    bool approve = true;
    bool operator==(const ReviewVacationRequest &) const = default;
};
struct ReviewTrackedTimeEntry {
    TrackedTime trackedTime;
    bool approve = true;
    bool operator==(const ReviewTrackedTimeEntry &) const = default;
};

// The German text shown for a failed load or decision.
QString approvalsErrorMessage(const std::exception &error);

// The shop's open absence requests and the tracked times that wait for review. Decided items leave
// their list at once and come back only when the decision fails.
class ApprovalsBloc : public Bloc<ApprovalsState> {
    Q_OBJECT

public:
    ApprovalsBloc(std::shared_ptr<BranchRepository> branches, std::shared_ptr<ScheduledWorkRepository> repository,
                  QObject *parent = nullptr);

    void add(const LoadApprovals &event);
    void add(const ReviewVacationRequest &event);
    void add(const ReviewTrackedTimeEntry &event);

    // Borrowed by the work times dialog.
    std::shared_ptr<BranchRepository> branchRepository() const { return m_branches; }
    std::shared_ptr<ScheduledWorkRepository> repository() const { return m_repository; }

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onReviewVacation(ReviewVacationRequest event);
    QCoro::Task<void> onReviewTrackedTime(ReviewTrackedTimeEntry event);

    std::shared_ptr<BranchRepository> m_branches;
    std::shared_ptr<ScheduledWorkRepository> m_repository;
};

} // namespace scheduled_work
