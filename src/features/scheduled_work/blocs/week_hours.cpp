#include "features/scheduled_work/blocs/week_hours.h"

#include <cmath>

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
    bool any = false;
    for (const ScheduledWork &shift : shifts) {
        if (shift.userEmail != userEmail)
            continue;
        any = true;
        minutes += shift.startTime.secsTo(shift.endTime) / 60;
    }
    if (!any)
        return QStringLiteral("0");
    QString text = QString::number(double(minutes) / 60.0, 'g', 17);
    // The shortest text that reads back as the same number.
    for (int precision = 1; precision <= 17; ++precision) {
        const QString candidate = QString::number(double(minutes) / 60.0, 'g', precision);
        if (candidate.toDouble() == double(minutes) / 60.0) {
            text = candidate;
            break;
        }
    }
    if (!text.contains(u'.') && !text.contains(u'e'))
        text += QStringLiteral(".0");
    return text;
}
