#include <QTest>

#include "../account_support/json_printing.h"
#include "api_repository/api_error.h"
#include "api_repository/record_parsing.h"
#include "calendar_repository/api_calendar_repository.h"
#include "job_repository/entities/calendar_event_entity.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

namespace {

Json entryJson(const char *id)
{
    return Json{{"calendar_event_id", id},
                {"title", "Termin"},
                {"start_time", "2026-01-06T09:00:00.000Z"},
                {"end_time", "2026-01-06T10:00:00.000Z"},
                {"branch_number", 2}};
}

CalendarEvent entry(const char *id)
{
    return CalendarEvent::fromEntity(CalendarEventEntity::fromJson(entryJson(id)));
}

} // namespace

class CalendarRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_unique<ApiCalendarRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void aWeekGoesOutAsItsBoundsInLocalTime()
    {
        m_env->backend().seed(QStringLiteral("calendar-events"), entryJson("c1"));
        const auto [monday, sunday] = ApiCalendarRepository::weekRange(QDate(2026, 1, 5));
        const auto [count, events] =
            await(m_repository->queryCalendarEvents(QStringLiteral("nicht gesendet"), 2, monday, sunday));
        QCOMPARE(count, 1);
        QCOMPARE(events.first().title, QStringLiteral("Termin"));
        const BackendRequest sent = m_env->backend().requests("GET", QStringLiteral("/calendar-events")).first();
        QCOMPARE(sent.query.queryItems(QUrl::FullyDecoded),
                 (QList<QPair<QString, QString>>{{QStringLiteral("all"), QString()},
                                                 {QStringLiteral("branch_number"), QStringLiteral("2")},
                                                 {QStringLiteral("start"), QStringLiteral("2026-01-05 00:00:00.000")},
                                                 {QStringLiteral("end"), QStringLiteral("2026-01-11 23:59:59.999")}}));
    }

    void oneUnreadableEntryFailsTheRange()
    {
        Json broken = entryJson("c2");
        broken.erase("end_time");
        m_env->backend().respond("GET", QStringLiteral("/calendar-events"),
                                 BackendResponse::json({{"entities", Json::array({entryJson("c1"), broken})}}));
        try {
            await(m_repository->queryCalendarEvents(QString(), 1, QDateTime::currentDateTime(),
                                                    QDateTime::currentDateTime()));
            QFAIL("no error");
        } catch (const RecordParseError &error) {
            QVERIFY(QString::fromUtf8(error.what()).startsWith(QStringLiteral("Failed to parse calendarEvent data: ")));
        }
    }

    void writesSendTheEntrysWireForm()
    {
        CalendarEvent event = entry("   ");
        const CalendarEvent created = await(m_repository->createCalendarEvent(event));
        QVERIFY(!created.calendarEventId.trimmed().isEmpty());
        const Json body = m_env->backend().requests("POST", QStringLiteral("/calendar-events")).first().json();
        QVERIFY(!body.contains("calendar_event_id"));
        COMPARE_JSON(body["start_time"], "2026-01-06T10:00:00.000");

        CalendarEvent moved = created.copyWith(true);
        moved.calendarEventId = QStringLiteral("anders");
        const CalendarEvent updated = await(m_repository->updateCalendarEvent(created, moved));
        QCOMPARE(updated.calendarEventId, QStringLiteral("anders"));
        const BackendRequest put = m_env->backend().requests().last();
        QCOMPARE(put.method, QByteArray("PUT"));
        QCOMPARE(put.segments.last(), created.calendarEventId);
        COMPARE_JSON(put.json()["confirmed"], true);

        await(m_repository->deleteCalendarEvent(updated));
        QCOMPARE(m_env->backend().requests().last().segments.last(), QStringLiteral("anders"));
        QCOMPARE(m_env->backend().records(QStringLiteral("calendar-events")).size(), size_t(0));
    }

    void publicBookings_data()
    {
        QTest::addColumn<std::optional<QString>>("jobNumber");
        QTest::addColumn<std::optional<QString>>("plz");
        QTest::addColumn<QString>("query");
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << "";
        QTest::newRow("both") << std::optional<QString>(QStringLiteral("10 01"))
                              << std::optional<QString>(QStringLiteral("10115")) << "job_number=10%2001&plz=10115";
        QTest::newRow("empty postcode counts")
            << std::optional<QString>() << std::optional<QString>(QString()) << "plz=";
    }
    void publicBookings()
    {
        QFETCH(std::optional<QString>, jobNumber);
        QFETCH(std::optional<QString>, plz);
        QFETCH(QString, query);
        m_env->storeTokens(QString(), QString());
        const CalendarEvent booked = await(m_repository->createPublicCalendarEvent(7, entry(""), jobNumber, plz));
        QCOMPARE(booked.category, CalendarEventCategory::public_);
        const BackendRequest sent =
            m_env->backend().requests("POST", QStringLiteral("/calendar-events/public/7")).first();
        QCOMPARE(sent.query.query(QUrl::FullyEncoded), query);
        // the request log of the client shows whether the address carries a "?"
        QCOMPARE(m_env->logText().contains(QStringLiteral("/calendar-events/public/7?")), !query.isEmpty());
        QVERIFY(!sent.hasHeader("authorization"));
    }

    void aTakenSlotIsAConflict()
    {
        m_env->backend().respond("POST", QStringLiteral("/calendar-events/public/7"),
                                 BackendResponse::error(409, QStringLiteral("Slot taken")));
        QVERIFY_THROWS_EXCEPTION(ConflictError, await(m_repository->createPublicCalendarEvent(7, entry(""), {}, {})));
    }

    void availableSlotsOfAWeek()
    {
        m_env->backend().seed(QStringLiteral("public-calendar-timeslots"),
                              Json{{"public_calendar_time_slot_id", "s1"},
                                   {"branch_number", 2},
                                   {"weekday", 0},
                                   {"start_time", "2000-01-01T09:00:00.000"},
                                   {"end_time", "2000-01-01T12:00:00.000"},
                                   {"duration_minutes", 30}});
        const QList<PublicCalendarTimeSlot> slots = await(m_repository->getAvailableTimeslots(2, 7, 2));
        QCOMPARE(slots.size(), 1);
        QCOMPARE(slots.first().durationMinutes, 30);
        const BackendRequest sent =
            m_env->backend().requests("GET", QStringLiteral("/public-calendar-timeslots/public/7")).first();
        QCOMPARE(sent.query.query(QUrl::FullyEncoded), QStringLiteral("week=2&branch_number=2"));

        m_env->backend().respond("GET", QStringLiteral("/public-calendar-timeslots/public/7"),
                                 BackendResponse::json({{"entities", Json::array({{{"weekday", 0}}})}}));
        try {
            await(m_repository->getAvailableTimeslots(2, 7, 2));
            QFAIL("no error");
        } catch (const RecordParseError &error) {
            QVERIFY(QString::fromUtf8(error.what())
                        .startsWith(QStringLiteral("Failed to parse public calendar timeslots: ")));
        }
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiCalendarRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(CalendarRepositoryTest)
#include "calendar_repository_test.moc"
