#include <QTest>
#include <QTimeZone>

#include "../account_support/json_printing.h"
#include "calendar_repository/api_calendar_repository.h"
#include "core/json/wire.h"
#include "job_repository/entities/calendar_event_entity.h"
#include "job_repository/entities/job_entity.h"
#include "support/test_main.h"

using wire::Json;

namespace {

Json entry()
{
    return Json{{"calendar_event_id", "c1"},
                {"title", "Abholung"},
                {"start_time", "2026-01-05T09:00:00.000Z"},
                {"end_time", "2026-01-05T09:30:00.000Z"}};
}

CalendarEvent read(const Json &json)
{
    return CalendarEvent::fromEntity(CalendarEventEntity::fromJson(json));
}

} // namespace

class CalendarEventRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void categoryTexts_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<std::optional<CalendarEventCategory>>("category");
        QTest::addColumn<Json>("written");
        using C = CalendarEventCategory;
        QTest::newRow("absent") << Json() << std::optional<C>() << Json();
        QTest::newRow("MANUAL") << Json("MANUAL") << std::optional(C::manual) << Json("MANUAL");
        QTest::newRow("JOB with blanks") << Json(" JOB ") << std::optional(C::job) << Json("JOB");
        QTest::newRow("PUBLIC") << Json("PUBLIC") << std::optional(C::public_) << Json("PUBLIC");
        QTest::newRow("BLOCKER") << Json("BLOCKER") << std::optional(C::blocker) << Json("BLOCKER");
        QTest::newRow("OTHER") << Json("OTHER") << std::optional(C::other) << Json("OTHER");
        // Texts the program does not know read as `other` and go back exactly as they came.
        QTest::newRow("lower case") << Json("blocker") << std::optional(C::other) << Json("blocker");
        QTest::newRow("letters added") << Json("JOBS") << std::optional(C::other) << Json("JOBS");
        QTest::newRow("new kind") << Json("HOLIDAY") << std::optional(C::other) << Json("HOLIDAY");
        QTest::newRow("OTHER with blanks") << Json(" OTHER ") << std::optional(C::other) << Json(" OTHER ");
        QTest::newRow("number") << Json(2) << std::optional(C::other) << Json(2);
    }
    void categoryTexts()
    {
        QFETCH(Json, value);
        QFETCH(std::optional<CalendarEventCategory>, category);
        QFETCH(Json, written);
        Json json = entry();
        if (!value.is_null())
            json["category"] = value;
        const CalendarEvent event = read(json);
        QCOMPARE(event.category, category);
        COMPARE_JSON(event.toEntity().toJson()["category"], written);
    }

    void changedCategoryDropsTheUnknownText()
    {
        Json json = entry();
        json["category"] = "HOLIDAY";
        CalendarEventData data = read(json);
        data.category = CalendarEventCategory::blocker;
        COMPARE_JSON(CalendarEvent(data).toEntity().toJson()["category"], "BLOCKER");
    }

    void idsAreTextsAndBlankIdsAreNotSent()
    {
        Json json = entry();
        json["calendar_event_id"] = 42;
        QCOMPARE(read(json).calendarEventId, QStringLiteral("42"));
        json["calendar_event_id"] = "   ";
        QVERIFY(!read(json).toEntity().toJson().contains("calendar_event_id"));
        json.erase("calendar_event_id");
        QCOMPARE(read(json).calendarEventId, QString());
    }

    void anEntryWithoutConfirmedIsUnconfirmed() { QCOMPARE(read(entry()).confirmed, false); }

    void timesAreHeldLocalAndWrittenAsLocalClockTime()
    {
        const CalendarEvent event = read(entry());
        QCOMPARE(event.startTime.timeSpec(), Qt::LocalTime);
        QCOMPARE(event.startTime, QDateTime(QDate(2026, 1, 5), QTime(9, 0), QTimeZone::utc()));
        const Json json = event.toEntity().toJson();
        COMPARE_JSON(json["start_time"], "2026-01-05T10:00:00.000");
        COMPARE_JSON(json["end_time"], "2026-01-05T10:30:00.000");
    }

    void backendKeysAreReadButNeverWritten()
    {
        Json json = entry();
        json["created_at"] = "2026-01-01T08:00:00Z";
        json["customer"] = {{"customer_number", "K-1"}};
        json["job"] = {{"job_number", "1001"}};
        const CalendarEventEntity entity = CalendarEventEntity::fromJson(json);
        QCOMPARE(entity.customer->customerNumber, QStringLiteral("K-1"));
        QCOMPARE(entity.job->jobNumber, QStringLiteral("1001"));
        QCOMPARE(entity.createdAt->timeSpec(), Qt::UTC);
        const Json written = CalendarEvent::fromEntity(entity).toEntity().toJson();
        for (const char *key : {"created_at", "customer", "job"})
            QVERIFY2(!written.contains(key), key);
        std::vector<std::string> keys;
        for (const auto &item : written.items())
            keys.push_back(item.key());
        const std::vector<std::string> expected = {
            "calendar_event_id", "title",      "description", "email",         "category",
            "confirmed",         "start_time", "end_time",    "branch_number", "customer_number",
            "first_name",        "last_name",  "street",      "zip",           "city",
            "telephone",         "job_number"};
        QCOMPARE(keys, expected);
    }

    void unreadableEntriesFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("value");
        QTest::newRow("no start") << "start_time" << Json();
        QTest::newRow("unreadable end") << "end_time" << Json("bald");
        QTest::newRow("customer of wrong type") << "customer" << Json({{"first_name", 1}});
        QTest::newRow("job of wrong type") << "job" << Json({{"notes", 1}});
        QTest::newRow("branch as text") << "branch_number" << Json("2");
    }
    void unreadableEntriesFail()
    {
        QFETCH(QString, key);
        QFETCH(Json, value);
        Json json = entry();
        json[key.toStdString()] = value;
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, read(json));
    }

    void copyWithReplacesOnlyConfirmationAndTimes()
    {
        const CalendarEvent event = read(entry());
        const QDateTime later = event.startTime.addSecs(3600);
        const CalendarEvent copy = event.copyWith(true, later);
        QCOMPARE(copy.confirmed, true);
        QCOMPARE(copy.startTime, later);
        QCOMPARE(copy.endTime, event.endTime);
        QCOMPARE(copy.title, event.title);
    }

    void rangeTexts_data()
    {
        QTest::addColumn<QDateTime>("time");
        QTest::addColumn<QString>("text");
        QTest::newRow("local") << QDateTime(QDate(2026, 1, 5), QTime(0, 0)) << "2026-01-05 00:00:00.000";
        QTest::newRow("utc") << QDateTime(QDate(2026, 1, 5), QTime(8, 1, 2, 3), QTimeZone::utc())
                             << "2026-01-05 08:01:02.003Z";
    }
    void rangeTexts()
    {
        QFETCH(QDateTime, time);
        QFETCH(QString, text);
        QCOMPARE(ApiCalendarRepository::rangeText(time), text);
    }

    void aWeekEndsOnSundayEvenAcrossAClockChange_data()
    {
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<QString>("end");
        QTest::newRow("winter") << QDate(2026, 1, 5) << "2026-01-11 23:59:59.999";
        QTest::newRow("clocks go forward") << QDate(2026, 3, 23) << "2026-03-29 23:59:59.999";
        QTest::newRow("clocks go back") << QDate(2026, 10, 19) << "2026-10-25 23:59:59.999";
    }
    void aWeekEndsOnSundayEvenAcrossAClockChange()
    {
        QFETCH(QDate, monday);
        QFETCH(QString, end);
        const auto range = ApiCalendarRepository::weekRange(monday);
        QCOMPARE(ApiCalendarRepository::rangeText(range.first),
                 monday.toString(Qt::ISODate) + QStringLiteral(" 00:00:00.000"));
        QCOMPARE(ApiCalendarRepository::rangeText(range.second), end);
    }
};

MORVANTIS_GUILESS_TEST(CalendarEventRecordTest)
#include "calendar_event_record_test.moc"
