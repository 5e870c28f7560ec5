// The calendar holder over the real repository and the test backend: the bounds of a week on the
// wire, the range and branch the backend filters by, and a save that shows after the reload.

#include <QTest>

#include "calendar_repository/api_calendar_repository.h"
#include "features/calendar/blocs/calendar_bloc.h"
#include "support/api_test_environment.h"
#include "support/test_main.h"

using namespace calendar;

namespace {

Json backendEntry(const char *id, const char *start, const char *end, int branch)
{
    return Json{{"calendar_event_id", id}, {"title", id},     {"category", "MANUAL"},   {"confirmed", true},
                {"start_time", start},     {"end_time", end}, {"branch_number", branch}};
}

} // namespace

class CalendarAgainstBackendTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_env->backend().seedMany(QStringLiteral("calendar-events"),
                                  {backendEntry("this-week", "2025-10-21T10:00:00", "2025-10-21T11:00:00", 1),
                                   backendEntry("other-branch", "2025-10-21T10:00:00", "2025-10-21T11:00:00", 2),
                                   backendEntry("next-week", "2025-10-28T10:00:00", "2025-10-28T11:00:00", 1),
                                   backendEntry("into-the-week", "2025-10-19T20:00:00", "2025-10-20T09:00:00", 1)});
    }
    void cleanup() { m_env.reset(); }

    void theWeekOfTheTwentiethGoesOutAsItsCalendarDays()
    {
        auto repository = std::make_shared<ApiCalendarRepository>(m_env->api());
        CalendarBloc bloc(1, repository, std::nullopt, std::nullopt,
                          [] { return QDateTime(QDate(2025, 10, 23), QTime(15, 0)); });
        bloc.add(LoadCalendarEvents{});
        QTRY_COMPARE(bloc.state().status, CalendarStatus::loaded);
        const BackendRequest sent = m_env->backend().requests("GET", QStringLiteral("/calendar-events")).last();
        QCOMPARE(sent.queryValue(QStringLiteral("start")), QStringLiteral("2025-10-20 00:00:00.000"));
        QCOMPARE(sent.queryValue(QStringLiteral("end")), QStringLiteral("2025-10-26 23:59:59.999"));
        QCOMPARE(sent.queryValue(QStringLiteral("branch_number")), QStringLiteral("1"));

        QStringList ids;
        for (const auto &[id, event] : bloc.state().calendarEventsHead)
            ids << id;
        QCOMPARE(ids, (QStringList{QStringLiteral("into-the-week"), QStringLiteral("this-week")}));
        // The entry from Sunday evening is cut; its Monday piece is the one this week shows.
        QCOMPARE(bloc.state().calendarEvents->size(), 3);

        CalendarEventData data;
        data.title = QStringLiteral("Neuer Termin");
        data.category = CalendarEventCategory::manual;
        data.confirmed = true;
        data.startTime = QDateTime(QDate(2025, 10, 24), QTime(9, 0));
        data.endTime = QDateTime(QDate(2025, 10, 24), QTime(10, 0));
        data.branchNumber = 1;
        bloc.add(SaveCalendarEvent{CalendarEvent(data)});
        QTRY_COMPARE(bloc.state().calendarEventsHead.size(), size_t(3));
    }
};

MORVANTIS_TEST(CalendarAgainstBackendTest)
#include "calendar_against_backend_test.moc"
