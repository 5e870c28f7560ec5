#include "scheduled_work_repository/api_scheduled_work_repository.h"

#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "core/json/wire.h"
#include "scheduled_work_repository/entities/time_tracking_entities.h"

using wire::Json;

namespace {

// Ids are percent-encoded too: an id is outside input placed in a path.
QString scheduledWorkSegment(const QString &id)
{
    return encodeQueryValue(id);
}

QString scheduledWorkRange(std::optional<QDateTime> after, std::optional<QDateTime> before)
{
    QString query;
    if (after)
        query += QStringLiteral("&after=") + encodeQueryValue(wire::formatDateTime(*after));
    if (before)
        query += QStringLiteral("&before=") + encodeQueryValue(wire::formatDateTime(*before));
    return query;
}

template <typename Status> QString scheduledWorkStatuses(const QList<Status> &statuses)
{
    QString query;
    for (const Status status : statuses)
        query += QStringLiteral("&status=") + QString::number(int(status));
    return query;
}

QString scheduledWorkDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

ScheduledWork readShift(const Json &json)
{
    return ScheduledWork::fromEntity(ScheduledWorkEntity::fromJson(json));
}

Vacation readAbsence(const Json &json)
{
    return Vacation::fromEntity(VacationEntity::fromJson(json));
}

TrackedTime readTrackedTime(const Json &json)
{
    return TrackedTime::fromEntity(TrackedTimeEntity::fromJson(json));
}

ApiRequestOptions reviewBody(int status)
{
    return withBody(Json{{"status", status}});
}

} // namespace

ApiScheduledWorkRepository::ApiScheduledWorkRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
{
}

QCoro::Task<std::pair<qint64, QList<ScheduledWork>>> ApiScheduledWorkRepository::queryScheduledWork(QDateTime start,
                                                                                                    QDateTime end)
{
    const QString path = QStringLiteral("/scheduled-work?all=") + scheduledWorkRange(start, end);
    const ListResponse response = co_await m_api->authenticatedApiRequestList(path);
    co_return parseRecordList<ScheduledWork>(response, scheduledWorkDataText, &readShift);
}

QCoro::Task<ScheduledWork> ApiScheduledWorkRepository::createScheduledWork(ScheduledWork shift)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::post, QStringLiteral("/scheduled-work"), withBody(shift.toEntity().toJson()));
    co_return parseRecord(scheduledWorkDataText, [&] { return readShift(json); });
}

QCoro::Task<ScheduledWork> ApiScheduledWorkRepository::updateScheduledWork(ScheduledWork shift, ScheduledWork changed)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/scheduled-work/") + scheduledWorkSegment(shift.scheduledWorkId),
        withBody(changed.toEntity().toJson()));
    co_return parseRecord(scheduledWorkDataText, [&] { return readShift(json); });
}

QCoro::Task<void> ApiScheduledWorkRepository::deleteScheduledWork(ScheduledWork shift)
{
    co_await m_api->authenticatedApiRequestSingle(
        RequestType::delete_, QStringLiteral("/scheduled-work/") + scheduledWorkSegment(shift.scheduledWorkId));
}

QCoro::Task<std::pair<qint64, QList<Vacation>>>
ApiScheduledWorkRepository::queryVacations(std::optional<QDateTime> after, std::optional<QDateTime> before,
                                           QList<VacationStatus> statuses)
{
    const QString path =
        QStringLiteral("/vacations?all=") + scheduledWorkRange(after, before) + scheduledWorkStatuses(statuses);
    const ListResponse response = co_await m_api->authenticatedApiRequestList(path);
    co_return parseRecordList<Vacation>(response, vacationDataText, &readAbsence);
}

QCoro::Task<Vacation> ApiScheduledWorkRepository::createVacation(Vacation absence)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(RequestType::post, QStringLiteral("/vacations"),
                                                                    withBody(absence.toEntity().toJson()));
    co_return parseRecord(vacationDataText, [&] { return readAbsence(json); });
}

QCoro::Task<Vacation> ApiScheduledWorkRepository::updateVacation(Vacation absence, Vacation changed)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/vacations/") + scheduledWorkSegment(absence.vacationId),
        withBody(changed.toEntity().toJson()));
    co_return parseRecord(vacationDataText, [&] { return readAbsence(json); });
}

QCoro::Task<void> ApiScheduledWorkRepository::deleteVacation(Vacation absence)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_, QStringLiteral("/vacations/") +
                                                                            scheduledWorkSegment(absence.vacationId));
}

QCoro::Task<Vacation> ApiScheduledWorkRepository::reviewVacation(Vacation absence, VacationStatus status)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put,
        QStringLiteral("/vacations/") + scheduledWorkSegment(absence.vacationId) + QStringLiteral("/review"),
        reviewBody(int(status)));
    co_return parseRecord(vacationDataText, [&] { return readAbsence(json); });
}

QCoro::Task<std::pair<qint64, QList<TrackedTime>>>
ApiScheduledWorkRepository::queryTrackedTimes(std::optional<QDateTime> after, std::optional<QDateTime> before,
                                              QList<TrackedTimeStatus> statuses, std::optional<QString> userEmail)
{
    QString path = QStringLiteral("/tracked-times?all=") + scheduledWorkRange(after, before);
    if (userEmail)
        path += QStringLiteral("&user_email=") + encodeQueryValue(*userEmail);
    path += scheduledWorkStatuses(statuses);
    const ListResponse response = co_await m_api->authenticatedApiRequestList(path);
    co_return parseRecordList<TrackedTime>(response, trackedTimeDataText, &readTrackedTime);
}

QCoro::Task<TrackedTime> ApiScheduledWorkRepository::createTrackedTime(TrackedTime time)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(RequestType::post, QStringLiteral("/tracked-times"),
                                                                    withBody(time.toEntity().toCreateJson()));
    co_return parseRecord(trackedTimeDataText, [&] { return readTrackedTime(json); });
}

QCoro::Task<TrackedTime> ApiScheduledWorkRepository::updateTrackedTime(TrackedTime time, TrackedTime changed)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/tracked-times/") + scheduledWorkSegment(time.trackedTimeId),
        withBody(changed.toEntity().toUpdateJson()));
    co_return parseRecord(trackedTimeDataText, [&] { return readTrackedTime(json); });
}

QCoro::Task<void> ApiScheduledWorkRepository::deleteTrackedTime(TrackedTime time)
{
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_, QStringLiteral("/tracked-times/") +
                                                                            scheduledWorkSegment(time.trackedTimeId));
}

QCoro::Task<TrackedTime> ApiScheduledWorkRepository::reviewTrackedTime(TrackedTime time, TrackedTimeStatus status)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put,
        QStringLiteral("/tracked-times/") + scheduledWorkSegment(time.trackedTimeId) + QStringLiteral("/review"),
        reviewBody(int(status)));
    co_return parseRecord(trackedTimeDataText, [&] { return readTrackedTime(json); });
}

QCoro::Task<TrackedTimeSummary> ApiScheduledWorkRepository::getTrackedTimeSummary(QDate from, QDate to,
                                                                                  QString userEmail)
{
    const QString path = QStringLiteral("/tracked-times/summary?from=") + scheduledWorkDay(from) +
                         QStringLiteral("&to=") + scheduledWorkDay(to) + QStringLiteral("&user_email=") +
                         encodeQueryValue(userEmail);
    const auto json = co_await m_api->authenticatedApiRequestSingle(RequestType::get, path);
    co_return parseRecord(summaryDataText, [&] { return TrackedTimeSummary::fromJson(json); });
}

QCoro::Task<QList<TrackedTimeOverviewEntry>> ApiScheduledWorkRepository::getTrackedTimeOverview(QDate from, QDate to)
{
    const QString path = QStringLiteral("/tracked-times/overview?from=") + scheduledWorkDay(from) +
                         QStringLiteral("&to=") + scheduledWorkDay(to);
    const ListResponse response = co_await m_api->authenticatedApiRequestList(path);
    co_return parseRecordList<TrackedTimeOverviewEntry>(response, overviewDataText, &TrackedTimeOverviewEntry::fromJson)
        .second;
}

QCoro::Task<TimeTrackingSettings> ApiScheduledWorkRepository::getTimeTrackingSettings()
{
    const auto json =
        co_await m_api->authenticatedApiRequestSingle(RequestType::get, QStringLiteral("/time-tracking-settings"));
    co_return parseRecord(settingsDataText,
                          [&] { return TimeTrackingSettings::fromEntity(TimeTrackingSettingsEntity::fromJson(json)); });
}

QCoro::Task<TimeTrackingSettings> ApiScheduledWorkRepository::updateTimeTrackingSettings(TimeTrackingSettings settings)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/time-tracking-settings"), withBody(settings.toEntity().toJson()));
    co_return parseRecord(settingsDataText,
                          [&] { return TimeTrackingSettings::fromEntity(TimeTrackingSettingsEntity::fromJson(json)); });
}
