/*
 * Declares the backend version of the scheduled work interface, whose calls each return a task to
 * be awaited. One shared API client serves them all, directly or through the three record
 * collections built on it. Calls that change a record take the old one for its id and the changed
 * one for its content, and hand back the record the backend answers with.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_collection.h"
#include "scheduled_work_repository/scheduled_work_repository.h"

class ApiScheduledWorkRepository : public ScheduledWorkRepository {
public:
    explicit ApiScheduledWorkRepository(std::shared_ptr<ExpressApiRepository> api);

    /* Each text ends in a colon and a space so that the detail of the failure can follow it. They
       are public and static, so they can be compared against without an instance. */
    static inline const QString scheduledWorkDataText = QStringLiteral("Failed to parse scheduledWork data: ");
    static inline const QString vacationDataText = QStringLiteral("Failed to parse vacation data: ");
    static inline const QString trackedTimeDataText = QStringLiteral("Failed to parse trackedTime data: ");
    static inline const QString summaryDataText = QStringLiteral("Failed to parse trackedTime summary: ");
    static inline const QString overviewDataText = QStringLiteral("Failed to parse trackedTime overview: ");
    static inline const QString settingsDataText = QStringLiteral("Failed to parse timeTrackingSettings data: ");

    /* Takes both bounds as plain times, while the two lists below let either one be left out. */
    QCoro::Task<std::pair<qint64, QList<ScheduledWork>>> queryScheduledWork(QDateTime start, QDateTime end) override;
    QCoro::Task<ScheduledWork> createScheduledWork(ScheduledWork shift) override;
    QCoro::Task<ScheduledWork> updateScheduledWork(ScheduledWork shift, ScheduledWork changed) override;
    QCoro::Task<void> deleteScheduledWork(ScheduledWork shift) override;

    QCoro::Task<std::pair<qint64, QList<Vacation>>> queryVacations(std::optional<QDateTime> after,
                                                                   std::optional<QDateTime> before,
                                                                   QList<VacationStatus> statuses) override;
    QCoro::Task<Vacation> createVacation(Vacation absence) override;
    QCoro::Task<Vacation> updateVacation(Vacation absence, Vacation changed) override;
    QCoro::Task<void> deleteVacation(Vacation absence) override;
    /* A status set through updateVacation would not reach the backend, as the entity does not
       write it; a decision has to go through this call. */
    QCoro::Task<Vacation> reviewVacation(Vacation absence, VacationStatus status) override;

    QCoro::Task<std::pair<qint64, QList<TrackedTime>>> queryTrackedTimes(std::optional<QDateTime> after,
                                                                         std::optional<QDateTime> before,
                                                                         QList<TrackedTimeStatus> statuses,
                                                                         std::optional<QString> userEmail) override;
    QCoro::Task<TrackedTime> createTrackedTime(TrackedTime time) override;
    QCoro::Task<TrackedTime> updateTrackedTime(TrackedTime time, TrackedTime changed) override;
    QCoro::Task<void> deleteTrackedTime(TrackedTime time) override;
    /* The counterpart of reviewVacation, needed for the same reason. */
    QCoro::Task<TrackedTime> reviewTrackedTime(TrackedTime time, TrackedTimeStatus status) override;

    /* The days are sent as calendar dates; the time of day plays no part. */
    QCoro::Task<TrackedTimeSummary> getTrackedTimeSummary(QDate from, QDate to, QString userEmail) override;
    QCoro::Task<QList<TrackedTimeOverviewEntry>> getTrackedTimeOverview(QDate from, QDate to) override;

    QCoro::Task<TimeTrackingSettings> getTimeTrackingSettings() override;
    QCoro::Task<TimeTrackingSettings> updateTimeTrackingSettings(TimeTrackingSettings settings) override;

private:
    /* Must stay declared before the collections: members are initialised in declaration order, and
       each collection receives this pointer in the constructor. */
    std::shared_ptr<ExpressApiRepository> m_api;
    ApiRecordCollection<ScheduledWork> m_shifts;
    ApiRecordCollection<Vacation> m_vacations;
    ApiRecordCollection<TrackedTime> m_trackedTimes;
};
