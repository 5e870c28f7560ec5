#include "features/scheduled_work/blocs/week_hours.h"

#include <cmath>

#include "features/scheduled_work/blocs/work_time_texts.h"

namespace scheduled_work {

double plannedHoursAhead(const QList<ScheduledWork> &shifts, const QString &userEmail, const QDateTime &now,
                         const QDateTime &weekEnd)
{
    qint64 minutes = 0;
    for (const ScheduledWork &shift : shifts) {
        if (shift.userEmail != userEmail || !(shift.startTime < weekEnd) || !(shift.endTime > now))
            continue;
        const QDateTime from = shift.startTime > now ? shift.startTime : now;
        minutes += from.secsTo(shift.endTime) / 60;
    }
    return double(minutes) / 60.0;
}

WorkerWeekHours WorkerWeekHours::from(const TrackedTimeSummary &summary, double plannedAhead)
{
    return WorkerWeekHours{summary.trackedHours, plannedAhead, summary.periodTargetHours, summary.totalBalanceHours,
                           summary.balanceBeforeHours};
}

double WorkerWeekHours::remaining() const
{
    return std::round((target - worked - plannedAhead - balanceBefore) * 10) / 10;
}

std::optional<WorkContract> runningContract(const QList<WorkContract> &contracts)
{
    for (const WorkContract &contract : contracts) {
        if (!contract.endDate)
            return contract;
    }
    return std::nullopt;
}

QString plannedHoursText(const QList<ScheduledWork> &shifts, const QString &userEmail)
{
    qint64 minutes = 0;
    for (const ScheduledWork &shift : shifts) {
        if (shift.userEmail == userEmail)
            minutes += shift.startTime.secsTo(shift.endTime) / 60;
    }
    // Written as every other hour figure of the page: "7,3", "8", never "7.333333333333333".
    QString text = formatHours(double(minutes) / 60.0);
    text.chop(2);
    return text;
}

} // namespace scheduled_work
