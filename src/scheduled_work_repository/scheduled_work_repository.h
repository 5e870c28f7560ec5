#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include "scheduled_work_repository/models/time_tracking_records.h"
#include "scheduled_work_repository/models/time_tracking_settings.h"
#include "scheduled_work_repository/models/tracked_time_summary.h"

// Shifts, absences, tracked times with their review, hour reports and the time-tracking settings.
// Failures are thrown: the client's ApiError classes pass unchanged; answers that cannot be read raise
// RecordParseError with the operation's data text ("Failed to parse vacation data: ...").
class ScheduledWorkRepository {
public:
    virtual ~ScheduledWorkRepository() = default;

    virtual QCoro::Task<std::pair<qint64, QList<ScheduledWork>>> queryScheduledWork(QDateTime start, QDateTime end) = 0;
    virtual QCoro::Task<ScheduledWork> createScheduledWork(ScheduledWork shift) = 0;
    // Sent to the stored shift's id; the body is the changed one.
    virtual QCoro::Task<ScheduledWork> updateScheduledWork(ScheduledWork shift, ScheduledWork changed) = 0;
    virtual QCoro::Task<void> deleteScheduledWork(ScheduledWork shift) = 0;

    virtual QCoro::Task<std::pair<qint64, QList<Vacation>>>
    queryVacations(std::optional<QDateTime> after = std::nullopt, std::optional<QDateTime> before = std::nullopt,
                   QList<VacationStatus> statuses = {}) = 0;
    virtual QCoro::Task<Vacation> createVacation(Vacation absence) = 0;
    virtual QCoro::Task<Vacation> updateVacation(Vacation absence, Vacation changed) = 0;
    virtual QCoro::Task<void> deleteVacation(Vacation absence) = 0;
    virtual QCoro::Task<Vacation> reviewVacation(Vacation absence, VacationStatus status) = 0;

    virtual QCoro::Task<std::pair<qint64, QList<TrackedTime>>>
    queryTrackedTimes(std::optional<QDateTime> after = std::nullopt, std::optional<QDateTime> before = std::nullopt,
                      QList<TrackedTimeStatus> statuses = {}, std::optional<QString> userEmail = std::nullopt) = 0;
    virtual QCoro::Task<TrackedTime> createTrackedTime(TrackedTime time) = 0;
    virtual QCoro::Task<TrackedTime> updateTrackedTime(TrackedTime time, TrackedTime changed) = 0;
    virtual QCoro::Task<void> deleteTrackedTime(TrackedTime time) = 0;
    virtual QCoro::Task<TrackedTime> reviewTrackedTime(TrackedTime time, TrackedTimeStatus status) = 0;

    // Both days included; local dates.
    virtual QCoro::Task<TrackedTimeSummary> getTrackedTimeSummary(QDate from, QDate to, QString userEmail) = 0;
    virtual QCoro::Task<QList<TrackedTimeOverviewEntry>> getTrackedTimeOverview(QDate from, QDate to) = 0;

    virtual QCoro::Task<TimeTrackingSettings> getTimeTrackingSettings() = 0;
    virtual QCoro::Task<TimeTrackingSettings> updateTimeTrackingSettings(TimeTrackingSettings settings) = 0;
};
