#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "scheduled_work_repository/models/time_tracking_records.h"
#include "scheduled_work_repository/models/tracked_time_summary.h"
#include "user_repository/models/work_contract.h"

namespace scheduled_work {

// Hours of a worker's shifts still ahead in the week: from the later of start and now to the end
// (not cut at the week's end), for shifts starting before the week's end and ending after now.
double plannedHoursAhead(const QList<ScheduledWork> &shifts, const QString &userEmail, const QDateTime &now,
                         const QDateTime &weekEnd);

// The numbers of a worker's week lines in the workers panel.
struct WorkerWeekHours {
    double worked = 0;
    double plannedAhead = 0;
    double target = 0;
    double balance = 0;
    double balanceBefore = 0;

    static WorkerWeekHours from(const TrackedTimeSummary &summary, double plannedAhead);
    // Target less worked, planned and the balance before, to one decimal (halves away from zero).
    double remaining() const;

    bool operator==(const WorkerWeekHours &) const = default;
};

// The first contract without end date; none when every contract has one.
std::optional<WorkContract> runningContract(const QList<WorkContract> &contracts);
// Planned hours of a contract's worker in the shown shifts, one decimal with a comma: "0", "7,5", "7,3".
QString plannedHoursText(const QList<ScheduledWork> &shifts, const QString &userEmail);

} // namespace scheduled_work
