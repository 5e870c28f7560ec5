#pragma once

#include <map>
#include <memory>

#include <QList>
#include <QTest>

#include "scheduled_work_repository/scheduled_work_repository.h"
#include "support/call_script.h"
#include "support/run_until_idle.h"

// An in-memory time-tracking store: queries answer every record (whatever the range), writes are
// recorded and change the lists.
class FakeScheduledWorkRepository : public ScheduledWorkRepository {
public:
    CallScript script;
    QList<ScheduledWork> shifts;
    QList<Vacation> vacations;
    QList<TrackedTime> trackedTimes;
    QList<TrackedTimeOverviewEntry> overview;
    std::map<QString, TrackedTimeSummary> summaries; // by e-mail
    TimeTrackingSettings settings;
    QList<std::pair<QDateTime, QDateTime>> ranges;
    QStringList trackedTimeEmails;

    QCoro::Task<std::pair<qint64, QList<ScheduledWork>>> queryScheduledWork(QDateTime start, QDateTime end) override
    {
        ranges.append({start, end});
        const QList<ScheduledWork> answer = shifts;
        co_await script.step(QStringLiteral("queryScheduledWork ") + start.toString(Qt::ISODate));
        co_return std::pair<qint64, QList<ScheduledWork>>{answer.size(), answer};
    }
    QCoro::Task<ScheduledWork> createScheduledWork(ScheduledWork shift) override
    {
        co_await script.step(QStringLiteral("createScheduledWork"));
        shift.scheduledWorkId = QStringLiteral("s%1").arg(shifts.size() + 1);
        shifts.append(shift);
        co_return shift;
    }
    QCoro::Task<ScheduledWork> updateScheduledWork(ScheduledWork shift, ScheduledWork changed) override
    {
        co_await script.step(QStringLiteral("updateScheduledWork ") + shift.scheduledWorkId);
        co_return changed;
    }
    QCoro::Task<void> deleteScheduledWork(ScheduledWork shift) override
    {
        co_await script.step(QStringLiteral("deleteScheduledWork ") + shift.scheduledWorkId);
    }
    QCoro::Task<std::pair<qint64, QList<Vacation>>> queryVacations(std::optional<QDateTime>, std::optional<QDateTime>,
                                                                   QList<VacationStatus>) override
    {
        const QList<Vacation> answer = vacations;
        co_await script.step(QStringLiteral("queryVacations"));
        co_return std::pair<qint64, QList<Vacation>>{answer.size(), answer};
    }
    QCoro::Task<Vacation> createVacation(Vacation absence) override
    {
        co_await script.step(QStringLiteral("createVacation"));
        co_return absence;
    }
    QCoro::Task<Vacation> updateVacation(Vacation absence, Vacation changed) override
    {
        co_await script.step(QStringLiteral("updateVacation ") + absence.vacationId);
        co_return changed;
    }
    QCoro::Task<void> deleteVacation(Vacation absence) override
    {
        co_await script.step(QStringLiteral("deleteVacation ") + absence.vacationId);
    }
    QCoro::Task<Vacation> reviewVacation(Vacation absence, VacationStatus status) override
    {
        co_await script.step(
            QStringLiteral("reviewVacation ") + absence.vacationId +
            (status == VacationStatus::approved ? QStringLiteral(" approved") : QStringLiteral(" rejected")));
        co_return absence;
    }
    QCoro::Task<std::pair<qint64, QList<TrackedTime>>> queryTrackedTimes(std::optional<QDateTime>,
                                                                         std::optional<QDateTime>,
                                                                         QList<TrackedTimeStatus>,
                                                                         std::optional<QString> userEmail) override
    {
        trackedTimeEmails << userEmail.value_or(QString());
        QList<TrackedTime> answer;
        for (const TrackedTime &time : trackedTimes) {
            if (!userEmail || time.userEmail == *userEmail)
                answer.append(time);
        }
        co_await script.step(QStringLiteral("queryTrackedTimes ") + userEmail.value_or(QString()));
        co_return std::pair<qint64, QList<TrackedTime>>{answer.size(), answer};
    }
    QCoro::Task<TrackedTime> createTrackedTime(TrackedTime time) override
    {
        co_await script.step(QStringLiteral("createTrackedTime"));
        co_return time;
    }
    QCoro::Task<TrackedTime> updateTrackedTime(TrackedTime time, TrackedTime changed) override
    {
        co_await script.step(QStringLiteral("updateTrackedTime ") + time.trackedTimeId);
        co_return changed;
    }
    QCoro::Task<void> deleteTrackedTime(TrackedTime time) override
    {
        co_await script.step(QStringLiteral("deleteTrackedTime ") + time.trackedTimeId);
    }
    QCoro::Task<TrackedTime> reviewTrackedTime(TrackedTime time, TrackedTimeStatus status) override
    {
        co_await script.step(
            QStringLiteral("reviewTrackedTime ") + time.trackedTimeId +
            (status == TrackedTimeStatus::verified ? QStringLiteral(" verified") : QStringLiteral(" rejected")));
        co_return time;
    }
    QCoro::Task<TrackedTimeSummary> getTrackedTimeSummary(QDate, QDate, QString userEmail) override
    {
        const TrackedTimeSummary answer = summaries[userEmail];
        co_await script.step(QStringLiteral("getTrackedTimeSummary ") + userEmail);
        co_return answer;
    }
    QCoro::Task<QList<TrackedTimeOverviewEntry>> getTrackedTimeOverview(QDate, QDate) override
    {
        const QList<TrackedTimeOverviewEntry> answer = overview;
        co_await script.step(QStringLiteral("getTrackedTimeOverview"));
        co_return answer;
    }
    QCoro::Task<TimeTrackingSettings> getTimeTrackingSettings() override
    {
        const TimeTrackingSettings answer = settings;
        co_await script.step(QStringLiteral("getTimeTrackingSettings"));
        co_return answer;
    }
    QCoro::Task<TimeTrackingSettings> updateTimeTrackingSettings(TimeTrackingSettings changed) override
    {
        co_return changed;
    }
};

// A branch-name loader whose one branch comes when `script` lets the call "loadBranchNames" answer.
inline QCoro::Task<std::map<int, QString>> scriptedBranchNames(CallScript &script)
{
    co_await script.step(QStringLiteral("loadBranchNames"));
    co_return std::map<int, QString>{{1, QStringLiteral("Mitte")}};
}

inline User scheduledWorkUser(const QString &email, const QString &first, const QString &last, bool admin = false)
{
    User user;
    user.email = email;
    user.firstName = first;
    user.lastName = last;
    user.admin = admin;
    return user;
}

inline TrackedTime scheduledWorkTracked(const QString &id, const QString &email, const QDateTime &start,
                                        std::optional<QDateTime> end,
                                        TrackedTimeStatus status = TrackedTimeStatus::verified)
{
    TrackedTimeData data;
    data.trackedTimeId = id;
    data.userEmail = email;
    data.startTime = start;
    data.endTime = end;
    data.status = status;
    return TrackedTime(data);
}

// The lookups a holder's load waits on besides the repository, one row each, as the step the script
// stalls in a column "stalled".
inline void addStalledLookupRows()
{
    QTest::addColumn<QString>("stalled");
    QTest::newRow("legal breaks") << QStringLiteral("getTimeTrackingSettings");
    QTest::newRow("branch names") << QStringLiteral("loadBranchNames");
}

// Once the load waits on the stalled lookup, the holder goes, and then the lookup answers: that ends
// it without touching the holder that is gone (the sanitizer build reports any write into it).
template <typename Holder>
void dropHolderWhileLookupWaits(std::unique_ptr<Holder> &holder, CallScript &script, const QString &stalled)
{
    QTRY_COMPARE(script.waitingCount(), 1);
    holder.reset();
    script.release();
    runUntilIdle();
    QCOMPARE(script.waitingCount(), 0);
    QVERIFY(script.calls.contains(stalled));
}
