/*
 * Carries out the calendar operations against the backend. Staff requests for events go through
 * the record collection m_events, which shares the client and reads each event by way of its
 * entity. The public booking and the time slot look-up call the client directly and parse the
 * answers here. The range helpers turn a week into two bounds and each bound into query text.
 */
#include "calendar_repository/api_calendar_repository.h"

#include <QTimeZone>

#include "api_repository/entity_reader.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"
#include "job_repository/entities/calendar_event_entity.h"
#include "shop_repository/entities/shop_sub_records_json.h"

namespace {

constexpr auto readEvent = &readThroughEntity<CalendarEvent, CalendarEventEntity>;

// Keeps an id within one path segment: "a/b" becomes "a%2Fb". Percent-encoded text is plain ASCII,
// so fromLatin1 loses nothing.
QString pathSegment(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace

// The collection is built from m_api, not from the parameter, which has been moved from by then.
// This relies on m_api being declared before m_events.
ApiCalendarRepository::ApiCalendarRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
    , m_events(m_api, QStringLiteral("/calendar-events"), dataText, readEvent)
{
}

QString ApiCalendarRepository::rangeText(const QDateTime &time)
{
    static const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
    // A local time is written as it stands, without a zone mark. Any other kind is converted
    // first, so 10:00 at offset +02:00 becomes "08:00:00.000Z".
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(format);
    return time.toUTC().toString(format) + u'Z';
}

// The date is not checked to be a Monday; a Wednesday would give Wednesday to Tuesday. Where
// clocks go forward on Sunday the week has 167 hours, and adding 168 hours to the start would end
// at 00:59:59.999 on the next Monday.
std::pair<QDateTime, QDateTime> ApiCalendarRepository::weekRange(const QDate &monday)
{
    const QDateTime start(monday, QTime(0, 0));
    // Seven calendar days later, so a week with a clock change still ends at Sunday 23:59:59.999.
    const QDateTime end = QDateTime(monday.addDays(7), QTime(0, 0)).addMSecs(-1);
    return {start, end};
}

// The search text is left unnamed because it has no part in the request; only the branch and the
// time range narrow the list. The bounds are encoded since they contain a blank and colons.
QCoro::Task<std::pair<qint64, QList<CalendarEvent>>>
ApiCalendarRepository::queryCalendarEvents(QString, int branchNumber, QDateTime start, QDateTime end)
{
    const QString path = QStringLiteral("/calendar-events?all=&branch_number=") + QString::number(branchNumber) +
                         QStringLiteral("&start=") + encodeQueryValue(rangeText(start)) + QStringLiteral("&end=") +
                         encodeQueryValue(rangeText(end));
    return m_events.queryRecords(path);
}

QCoro::Task<CalendarEvent> ApiCalendarRepository::createCalendarEvent(CalendarEvent event)
{
    return m_events.createRecord(std::move(event));
}

// Addressed by the loaded event's id, so the edited copy supplies the body alone.
QCoro::Task<CalendarEvent> ApiCalendarRepository::updateCalendarEvent(CalendarEvent loaded, CalendarEvent edited)
{
    return m_events.updateRecord(QStringLiteral("/calendar-events/") + pathSegment(loaded.calendarEventId),
                                 std::move(edited));
}

QCoro::Task<void> ApiCalendarRepository::deleteCalendarEvent(CalendarEvent event)
{
    return m_events.deleteRecord(QStringLiteral("/calendar-events/") + pathSegment(event.calendarEventId));
}

QCoro::Task<CalendarEvent> ApiCalendarRepository::createPublicCalendarEvent(int shopNumber, CalendarEvent event,
                                                                            std::optional<QString> jobNumber,
                                                                            std::optional<QString> plz)
{
    // Collects only the given values, so the separators come out right: a plz of 10115 alone gives
    // "?plz=10115", with job number 17 it is "?job_number=17&plz=10115", and with neither the path
    // has no question mark. A given but empty text still sends its key.
    QStringList pairs;
    if (jobNumber)
        pairs.append(QStringLiteral("job_number=") + encodeQueryValue(*jobNumber));
    if (plz)
        pairs.append(QStringLiteral("plz=") + encodeQueryValue(*plz));
    QString path = QStringLiteral("/calendar-events/public/") + QString::number(shopNumber);
    if (!pairs.isEmpty())
        path += u'?' + pairs.join(u'&');
    // The request stays outside parseRecord, so that its failures are not reported as unreadable
    // event data.
    const auto json = co_await m_api->apiRequestSingle(RequestType::post, path, withBody(event.toEntity().toJson()));
    co_return parseRecord(dataText, [&] { return readEvent(json); });
}

QCoro::Task<QList<PublicCalendarTimeSlot>> ApiCalendarRepository::getAvailableTimeslots(int week, int shopNumber,
                                                                                        int branchNumber)
{
    const ListResponse response = co_await m_api->apiRequestList(
        QStringLiteral("/public-calendar-timeslots/public/") + QString::number(shopNumber) + QStringLiteral("?week=") +
        QString::number(week) + QStringLiteral("&branch_number=") + QString::number(branchNumber));
    // parseRecordList returns a pair; the caller gets just the slots from it.
    co_return parseRecordList<PublicCalendarTimeSlot>(response, timeslotsDataText, &publicCalendarTimeSlotFromJson)
        .second;
}
