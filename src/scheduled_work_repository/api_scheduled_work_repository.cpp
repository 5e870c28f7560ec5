/*
 * Carries shifts, absences, tracked times and the time tracking settings between the app's models
 * and the backend's HTTP paths. Plain record calls go through one record collection per kind,
 * which holds the path, the parse error text and the reader. Reviews and tracked time writes give
 * the collection a body built here, because they send other fields than the record's usual JSON.
 * Summary, overview and settings have no collection: they call the API client directly and parse
 * the answer themselves. Lists are filtered by query strings put together from the small helpers
 * at the top.
 */
#include "scheduled_work_repository/api_scheduled_work_repository.h"

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "core/json/wire.h"
#include "scheduled_work_repository/entities/time_tracking_entities.h"

using wire::Json;

namespace {

// Each part starts with an ampersand, so the caller's path must already hold a first query
// parameter; that is why the list paths below begin with "?all=". A missing bound adds nothing and
// leaves that side open.
QString scheduledWorkRange(std::optional<QDateTime> after, std::optional<QDateTime> before)
{
    QString query;
    if (after)
        query += QStringLiteral("&after=") + encodeQueryValue(wire::formatDateTime(*after));
    if (before)
        query += QStringLiteral("&before=") + encodeQueryValue(wire::formatDateTime(*before));
    return query;
}

// Repeats the parameter once per status: values 0 and 2 give "&status=0&status=2". An empty list
// adds nothing, so the request carries no status filter. The enum's numbers are what the backend
// receives, so renumbering the enum changes the request.
template <typename Status> QString scheduledWorkStatuses(const QList<Status> &statuses)
{
    QString query;
    for (const Status status : statuses)
        query += QStringLiteral("&status=") + QString::number(int(status));
    return query;
}

// Only the calendar day goes out, without time or zone, for example 2024-03-05. An invalid date
// gives an empty text.
QString scheduledWorkDay(const QDate &day)
{
    return day.toString(QStringLiteral("yyyy-MM-dd"));
}

// Pointers to the template's instances, handed to the collections as their readers: JSON is read
// into the entity first and turned into the model from there.
constexpr auto readShift = &readThroughEntity<ScheduledWork, ScheduledWorkEntity>;

constexpr auto readAbsence = &readThroughEntity<Vacation, VacationEntity>;

constexpr auto readTrackedTime = &readThroughEntity<TrackedTime, TrackedTimeEntity>;

// Braced JSON built outside the coroutines: GCC 12 miscompiles string literals in braced lists there.
Json reviewBody(int status)
{
    // The inner pair makes this an object with one member, such as {"status": 1}, not an array.
    return Json{{"status", status}};
}

} // namespace

// The collections are built from m_api and not from the parameter, which has already been moved
// from by then.
ApiScheduledWorkRepository::ApiScheduledWorkRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
    , m_shifts(m_api, QStringLiteral("/scheduled-work"), scheduledWorkDataText, readShift)
    , m_vacations(m_api, QStringLiteral("/vacations"), vacationDataText, readAbsence)
    , m_trackedTimes(m_api, QStringLiteral("/tracked-times"), trackedTimeDataText, readTrackedTime)
{
}

// Both bounds are required here, unlike in the other two lists, so the path holds after and before
// each time.
QCoro::Task<std::pair<qint64, QList<ScheduledWork>>> ApiScheduledWorkRepository::queryScheduledWork(QDateTime start,
                                                                                                    QDateTime end)
{
    return m_shifts.queryRecords(QStringLiteral("/scheduled-work?all=") + scheduledWorkRange(start, end));
}

QCoro::Task<ScheduledWork> ApiScheduledWorkRepository::createScheduledWork(ScheduledWork shift)
{
    return m_shifts.createRecord(std::move(shift));
}

// The first shift only supplies the id for the path; what is sent comes from the changed one.
QCoro::Task<ScheduledWork> ApiScheduledWorkRepository::updateScheduledWork(ScheduledWork shift, ScheduledWork changed)
{
    return m_shifts.updateRecord(m_shifts.recordPath(shift.scheduledWorkId), std::move(changed));
}

QCoro::Task<void> ApiScheduledWorkRepository::deleteScheduledWork(ScheduledWork shift)
{
    return m_shifts.deleteRecord(m_shifts.recordPath(shift.scheduledWorkId));
}

// The statuses are added after the range; without bounds and statuses the path stays
// "/vacations?all=".
QCoro::Task<std::pair<qint64, QList<Vacation>>>
ApiScheduledWorkRepository::queryVacations(std::optional<QDateTime> after, std::optional<QDateTime> before,
                                           QList<VacationStatus> statuses)
{
    return m_vacations.queryRecords(QStringLiteral("/vacations?all=") + scheduledWorkRange(after, before) +
                                    scheduledWorkStatuses(statuses));
}

QCoro::Task<Vacation> ApiScheduledWorkRepository::createVacation(Vacation absence)
{
    return m_vacations.createRecord(std::move(absence));
}

QCoro::Task<Vacation> ApiScheduledWorkRepository::updateVacation(Vacation absence, Vacation changed)
{
    return m_vacations.updateRecord(m_vacations.recordPath(absence.vacationId), std::move(changed));
}

QCoro::Task<void> ApiScheduledWorkRepository::deleteVacation(Vacation absence)
{
    return m_vacations.deleteRecord(m_vacations.recordPath(absence.vacationId));
}

// The decision has its own path and a body with the status alone, because VacationEntity never
// writes the status and an ordinary update could not carry it.
QCoro::Task<Vacation> ApiScheduledWorkRepository::reviewVacation(Vacation absence, VacationStatus status)
{
    return m_vacations.sendRecordBody(RequestType::put,
                                      m_vacations.recordPath(absence.vacationId) + QStringLiteral("/review"),
                                      reviewBody(int(status)));
}

QCoro::Task<std::pair<qint64, QList<TrackedTime>>>
ApiScheduledWorkRepository::queryTrackedTimes(std::optional<QDateTime> after, std::optional<QDateTime> before,
                                              QList<TrackedTimeStatus> statuses, std::optional<QString> userEmail)
{
    QString path = QStringLiteral("/tracked-times?all=") + scheduledWorkRange(after, before);
    // Without an address no user filter is sent. The address is encoded because characters such as
    // a plus sign have a meaning of their own in a query.
    if (userEmail)
        path += QStringLiteral("&user_email=") + encodeQueryValue(*userEmail);
    path += scheduledWorkStatuses(statuses);
    return m_trackedTimes.queryRecords(path);
}

// Sends toCreateJson instead of the entity's usual JSON, since that one leaves the pauses out.
QCoro::Task<TrackedTime> ApiScheduledWorkRepository::createTrackedTime(TrackedTime time)
{
    co_return co_await m_trackedTimes.sendRecordBody(RequestType::post, QStringLiteral("/tracked-times"),
                                                     time.toEntity().toCreateJson());
}

// The id comes from the old record, the body from the changed one. toUpdateJson leaves out an end
// that is not set and a pause list with an open pause, so neither is sent as empty.
QCoro::Task<TrackedTime> ApiScheduledWorkRepository::updateTrackedTime(TrackedTime time, TrackedTime changed)
{
    co_return co_await m_trackedTimes.sendRecordBody(RequestType::put, m_trackedTimes.recordPath(time.trackedTimeId),
                                                     changed.toEntity().toUpdateJson());
}

QCoro::Task<void> ApiScheduledWorkRepository::deleteTrackedTime(TrackedTime time)
{
    return m_trackedTimes.deleteRecord(m_trackedTimes.recordPath(time.trackedTimeId));
}

// Works as reviewVacation does: the status is never part of a tracked time's own JSON and goes to
// the review path.
QCoro::Task<TrackedTime> ApiScheduledWorkRepository::reviewTrackedTime(TrackedTime time, TrackedTimeStatus status)
{
    return m_trackedTimes.sendRecordBody(RequestType::put,
                                         m_trackedTimes.recordPath(time.trackedTimeId) + QStringLiteral("/review"),
                                         reviewBody(int(status)));
}

// Both days are sent as dates, so the range does not depend on a time of day or a zone.
QCoro::Task<TrackedTimeSummary> ApiScheduledWorkRepository::getTrackedTimeSummary(QDate from, QDate to,
                                                                                  QString userEmail)
{
    const QString path = QStringLiteral("/tracked-times/summary?from=") + scheduledWorkDay(from) +
                         QStringLiteral("&to=") + scheduledWorkDay(to) + QStringLiteral("&user_email=") +
                         encodeQueryValue(userEmail);
    const auto json = co_await m_api->authenticatedApiRequestSingle(RequestType::get, path);
    // Reading happens in a lambda so that a failure in fromJson is thrown inside parseRecord,
    // which also holds the text that names the data.
    co_return parseRecord(summaryDataText, [&] { return TrackedTimeSummary::fromJson(json); });
}

QCoro::Task<QList<TrackedTimeOverviewEntry>> ApiScheduledWorkRepository::getTrackedTimeOverview(QDate from, QDate to)
{
    const QString path = QStringLiteral("/tracked-times/overview?from=") + scheduledWorkDay(from) +
                         QStringLiteral("&to=") + scheduledWorkDay(to);
    const ListResponse response = co_await m_api->authenticatedApiRequestList(path);
    // Only the entries are returned; the first half of the parsed pair is dropped.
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

// Returns the settings as the backend answers them, not the ones passed in. The
// has_terminal_exit_pin flag is read but never written, so its value can only come from that
// answer.
QCoro::Task<TimeTrackingSettings> ApiScheduledWorkRepository::updateTimeTrackingSettings(TimeTrackingSettings settings)
{
    const auto json = co_await m_api->authenticatedApiRequestSingle(
        RequestType::put, QStringLiteral("/time-tracking-settings"), withBody(settings.toEntity().toJson()));
    co_return parseRecord(settingsDataText,
                          [&] { return TimeTrackingSettings::fromEntity(TimeTrackingSettingsEntity::fromJson(json)); });
}
