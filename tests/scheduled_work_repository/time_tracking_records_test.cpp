/*
 * Checks how time tracking records are read from JSON, calculated with and written back, and how
 * public holidays are worked out, all without a backend. Records pass from JSON to an entity, from
 * there to a model, and back the same way into request bodies. Entities are strict and throw
 * wire::ReadError for values they cannot take, while the report models replace bad values with
 * zero or nothing. Tests that build local times expect the Berlin time zone with its clock
 * changes.
 */
#include <QTest>

#include "core/json/wire.h"
#include "scheduled_work_repository/entities/time_tracking_entities.h"
#include "scheduled_work_repository/models/public_holiday.h"
#include "scheduled_work_repository/models/tracked_time_summary.h"
#include "support/test_main.h"

using wire::Json;

namespace {

// Eight hours from 07:00 to 15:00 UTC, without status, methods, pauses or minutes, so each test
// sees the defaults until it sets a field itself.
Json trackedJson()
{
    return Json{{"tracked_time_id", "t1"},
                {"user_email", "a@x.de"},
                {"start_time", "2026-01-05T07:00:00.000Z"},
                {"end_time", "2026-01-05T15:00:00.000Z"}};
}

// Takes both steps from JSON to model; an unreadable record already throws in the first one.
TrackedTime readTracked(const Json &json)
{
    return TrackedTime::fromEntity(TrackedTimeEntity::fromJson(json));
}

// The end is exclusive: an absence that ends at midnight does not include the day then beginning.
Vacation absence(QDateTime start, QDateTime end)
{
    VacationData data;
    data.userEmail = QStringLiteral("a@x.de");
    data.startTime = start;
    data.endTime = end;
    return Vacation(data);
}

// The compact text keeps the order of the keys, so comparisons of bodies fix that order too.
QString recordsJsonText(const Json &json)
{
    return QString::fromStdString(json.dump());
}

} // namespace

class TimeTrackingRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Shows which enumerations have a fallback. A missing value and an unknown one are not always
    // treated alike.
    void enumerationsFallBackAsTheWireAllows()
    {
        Json json = trackedJson();
        QCOMPARE(readTracked(json).status, TrackedTimeStatus::pending);
        // 7 is no known status and becomes pending, the same as a missing one.
        json["status"] = 7;
        QCOMPARE(readTracked(json).status, TrackedTimeStatus::pending);
        json["status"] = 2;
        QCOMPARE(readTracked(json).status, TrackedTimeStatus::verified);

        QCOMPARE(readTracked(trackedJson()).verificationMethodStart, VerificationMethod::manual);
        // A missing end method stays empty, whereas a missing start method becomes manual.
        QCOMPARE(readTracked(trackedJson()).verificationMethodEnd, std::nullopt);
        // Once the end method is present it has to mean something: the unknown 9 and the text
        // "abc" both become manual.
        json["verification_method_end"] = 9;
        QCOMPARE(readTracked(json).verificationMethodEnd, VerificationMethod::manual);
        json["verification_method_end"] = "abc";
        QCOMPARE(readTracked(json).verificationMethodEnd, VerificationMethod::manual);
        // Digits sent as text are read like the number.
        json["verification_method_end"] = "1";
        QCOMPARE(readTracked(json).verificationMethodEnd, VerificationMethod::gps);
        // The fraction is cut off, not rounded: 3.7 becomes 3, which is terminal.
        json["verification_method_start"] = 3.7;
        QCOMPARE(readTracked(json).verificationMethodStart, VerificationMethod::terminal);

        Json vacation{
            {"user_email", "a@x.de"}, {"start_time", "2026-01-05T00:00:00"}, {"end_time", "2026-01-06T00:00:00"}};
        const Vacation read = Vacation::fromEntity(VacationEntity::fromJson(vacation));
        // A vacation without status counts as approved, unlike a tracked time, which starts as
        // pending.
        QCOMPARE(read.status, VacationStatus::approved);
        QCOMPARE(read.vacationType, VacationType::vacation);
        // There is no fallback for an unknown vacation type, so the whole record fails.
        vacation["vacation_type"] = 4;
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, VacationEntity::fromJson(vacation));
    }

    // The value column holds JSON text that replaces the field. An empty text means that the field
    // is removed.
    void unreadableRecordsFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("no start") << "start_time"
                                  << "";
        QTest::newRow("bad date") << "start_time"
                                  << "\"gestern\"";
        QTest::newRow("pauses no list") << "pauses"
                                        << "{}";
        QTest::newRow("pause no object") << "pauses"
                                         << "[1]";
        QTest::newRow("user no object") << "user"
                                        << "\"a\"";
        // Whole minutes are required here; 1.5 is refused and not cut to 1.
        QTest::newRow("minutes not whole") << "pause_minutes"
                                           << "1.5";
    }
    void unreadableRecordsFail()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json json = trackedJson();
        // Empty text is no valid JSON, so removal needs its own branch. Parsing happens outside
        // the check below, which leaves fromJson() as the one place where the expected error may
        // arise.
        if (value.isEmpty())
            json.erase(key.toStdString());
        else
            json[key.toStdString()] = Json::parse(value.toStdString());
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, TrackedTimeEntity::fromJson(json));
    }

    void durationsAndWorkedTime()
    {
        Json json = trackedJson();
        json["pause_minutes"] = 30;
        json["deducted_break_minutes"] = 15;
        // Eight hours are 480 minutes; less 30 of pause and 15 of deducted break that leaves 435,
        // or 7 hours 15 minutes.
        QCOMPARE(readTracked(json).workedDuration(), std::chrono::milliseconds(std::chrono::minutes(7 * 60 + 15)));
        // A worked time from the server wins over the calculation: 400 minutes, not 435.
        json["worked_minutes"] = 400;
        QCOMPARE(readTracked(json).workedDuration(), std::chrono::milliseconds(std::chrono::minutes(400)));
        json.erase("end_time");
        QCOMPARE(readTracked(json).duration(), std::nullopt);
        // Without an end there is no worked time, even though worked_minutes is still set to 400.
        QCOMPARE(readTracked(json).workedDuration(), std::nullopt);

        // 22:00 to 06:00 local across the clock changes: the real time between the instants.
        TrackedTimeData night;
        // 22:00 is 21:00 UTC and 06:00, already summer time, is 04:00 UTC, so seven hours pass,
        // not eight.
        night.startTime = QDateTime(QDate(2026, 3, 28), QTime(22, 0));
        night.endTime = QDateTime(QDate(2026, 3, 29), QTime(6, 0));
        QCOMPARE(TrackedTime(night).duration(), std::chrono::milliseconds(std::chrono::hours(7)));
        // In autumn 22:00 is 20:00 UTC and 06:00 is 05:00 UTC, which makes nine hours.
        night.startTime = QDateTime(QDate(2026, 10, 24), QTime(22, 0));
        night.endTime = QDateTime(QDate(2026, 10, 25), QTime(6, 0));
        QCOMPARE(TrackedTime(night).duration(), std::chrono::milliseconds(std::chrono::hours(9)));
    }

    void bodiesOfCreateAndUpdate()
    {
        Json json = trackedJson();
        json.erase("end_time");
        // The pause has no end and is therefore still running.
        json["pauses"] = Json::array({Json{{"pause_id", "p1"}, {"start_time", "2026-01-05T09:00:00.000Z"}}});
        const TrackedTimeEntity running = readTracked(json).toEntity();
        // On create, open ends are written as null and the pause is sent without its id.
        QCOMPARE(recordsJsonText(running.toCreateJson()),
                 QStringLiteral(R"({"user_email":"a@x.de","start_time":"2026-01-05T07:00:00.000Z","end_time":null,)"
                                R"("pauses":[{"start_time":"2026-01-05T09:00:00.000Z","end_time":null}]})"));
        // A running time sends no end; a running pause keeps the stored pauses out of the body.
        QCOMPARE(recordsJsonText(running.toUpdateJson()),
                 QStringLiteral(R"({"start_time":"2026-01-05T07:00:00.000Z"})"));
        // An ended time without pauses sends an empty list, which differs from leaving the key out
        // as above.
        const TrackedTimeEntity ended = readTracked(trackedJson()).toEntity();
        QCOMPARE(recordsJsonText(ended.toUpdateJson()),
                 QStringLiteral(R"({"start_time":"2026-01-05T07:00:00.000Z","end_time":"2026-01-05T15:00:00.000Z",)"
                                R"("pauses":[]})"));
        // 5 January 2026 00:00 in Berlin is 23:00 UTC the day before.
        ScheduledWorkData shift;
        shift.userEmail = QStringLiteral("a@x.de");
        shift.startTime = QDateTime(QDate(2026, 1, 5), QTime(0, 0));
        shift.endTime = QDateTime(QDate(2026, 1, 5), QTime(8, 0));
        // 08:00 local is 07:00 UTC. The remote flag is written even when false.
        QCOMPARE(recordsJsonText(ScheduledWork(shift).toEntity().toJson()),
                 QStringLiteral(R"({"user_email":"a@x.de","start_time":"2026-01-04T23:00:00.000Z",)"
                                R"("end_time":"2026-01-05T07:00:00.000Z","remote":false})"));
    }

    void absenceDays_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<QDate>("lastDay");
        QTest::addColumn<int>("weekdays");
        // The end is midnight on Saturday the 10th, so Friday the 9th is the last day and five
        // weekdays count.
        QTest::newRow("monday to saturday")
            << QDateTime(QDate(2026, 1, 5), QTime(0, 0)) << QDateTime(QDate(2026, 1, 10), QTime(0, 0)) << true
            << QDate(2026, 1, 9) << 5;
        // An absence of a few hours is not all-day, yet its day counts as a full weekday.
        QTest::newRow("friday hours") << QDateTime(QDate(2026, 1, 9), QTime(8, 0))
                                      << QDateTime(QDate(2026, 1, 9), QTime(12, 0)) << false << QDate(2026, 1, 9) << 1;
        // It ends as Monday begins, so only Saturday and Sunday are covered and no weekday counts.
        QTest::newRow("weekend") << QDateTime(QDate(2026, 1, 10), QTime(0, 0))
                                 << QDateTime(QDate(2026, 1, 12), QTime(0, 0)) << true << QDate(2026, 1, 11) << 0;
        // The night of the clock change is 23 hours long; the last day is still the Sunday.
        QTest::newRow("over the spring change")
            << QDateTime(QDate(2026, 3, 27), QTime(0, 0)) << QDateTime(QDate(2026, 3, 30), QTime(0, 0)) << true
            << QDate(2026, 3, 29) << 1;
    }
    void absenceDays()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const Vacation vacation = absence(start, end);
        // QTEST compares with the named column of the current row, so the expected values need no
        // QFETCH.
        QTEST(vacation.isAllDay(), "allDay");
        QTEST(vacation.lastDay(), "lastDay");
        QTEST(vacation.weekdayCount(), "weekdays");
    }

    void reportsNeverFailOnValues()
    {
        // Numbers may arrive as text with a decimal point. A decimal comma or null gives 0, and an
        // empty date gives no date.
        const TrackedTimeSummary summary = TrackedTimeSummary::fromJson(Json{{"tracked_hours", "7.5"},
                                                                             {"pending_hours", "7,5"},
                                                                             {"pause_hours", nullptr},
                                                                             {"target_hours", 40},
                                                                             {"balance_since", ""}});
        QCOMPARE(summary.trackedHours, 7.5);
        QCOMPARE(summary.pendingHours, 0.0);
        QCOMPARE(summary.pauseHours, 0.0);
        QCOMPARE(summary.targetHours, 40.0);
        QCOMPARE(summary.balanceSince, std::nullopt);
        // In Berlin this moment is already 00:30 on 1 February. The expected 31 January shows that
        // the day is taken as written, without conversion to local time.
        QCOMPARE(TrackedTimeSummary::fromJson(Json{{"balance_since", "2026-01-31T23:30:00Z"}}).balanceSince,
                 QDate(2026, 1, 31));
        QCOMPARE(TrackedTimeOverviewEntry::fromJson(Json{{"branch_number", "3"}}).branchNumber, 3);
        // The fraction is cut, so 3.9 is branch 3, while text that is no number gives no branch.
        QCOMPARE(TrackedTimeOverviewEntry::fromJson(Json{{"branch_number", 3.9}}).branchNumber, 3);
        QCOMPARE(TrackedTimeOverviewEntry::fromJson(Json{{"branch_number", "x"}}).branchNumber, std::nullopt);
        // Weekly hours are optional, so an unreadable value must stay empty; a 0 would look like a
        // real figure.
        const auto weekHours = [](const Json &value) {
            return TrackedTimeOverviewEntry::fromJson(Json{{"hours_per_week", value}}).hoursPerWeek;
        };
        QCOMPARE(weekHours(38.5), 38.5);
        QCOMPARE(weekHours(" 38.5 "), 38.5);
        QCOMPARE(weekHours("38,5"), std::nullopt);
        QCOMPARE(weekHours(nullptr), std::nullopt);
        // A boolean is not taken for the number 1.
        QCOMPARE(weekHours(true), std::nullopt);
        QCOMPARE(TrackedTimeOverviewEntry::fromJson(Json::object()).hoursPerWeek, std::nullopt);
    }

    void settingsDefaultsAndBody()
    {
        // An empty object yields the defaults: tag entries approve themselves and app stamping is
        // on, the other flags checked here are off.
        const TimeTrackingSettings empty =
            TimeTrackingSettings::fromEntity(TimeTrackingSettingsEntity::fromJson(Json::object()));
        QVERIFY(empty.autoApproveTagEntries && empty.appStampingEnabled);
        QVERIFY(!empty.autoApproveManualEntries && !empty.pausesEnabled && !empty.deductLegalBreaks);
        QCOMPARE(empty.maxPauseMinutesPerDay, std::nullopt);
        QCOMPARE(empty.gpsRadiusMeters, 150);
        // The radius is cut to 120, whereas the pause limit in the next check refuses a fraction.
        QCOMPARE(TimeTrackingSettingsEntity::fromJson(Json{{"gps_radius_meters", 120.7}}).gpsRadiusMeters, 120);
        QVERIFY_THROWS_EXCEPTION(wire::ReadError,
                                 TimeTrackingSettingsEntity::fromJson(Json{{"max_pause_minutes_per_day", 30.5}}));
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, TimeTrackingSettingsEntity::fromJson(Json{{"gps_enabled", "ja"}}));

        // In copyWith() an empty argument keeps the old value. The last one is the pause limit,
        // which can itself be empty, so a passed std::optional<int> means "set it to this".
        TimeTrackingSettings limited = empty.copyWith({}, {}, {}, {}, {}, {}, {}, true, std::optional<int>(45));
        QCOMPARE(limited.copyWith(true).maxPauseMinutesPerDay, 45);
        // An empty std::optional<int> is passed on purpose: it removes the limit, where {} would
        // have kept the 45.
        const TimeTrackingSettings unlimited = limited.copyWith({}, {}, {}, {}, {}, {}, {}, {}, std::optional<int>());
        QCOMPARE(unlimited.maxPauseMinutesPerDay, std::nullopt);
        // No limit is written as null; the key is not left out.
        QCOMPARE(
            recordsJsonText(unlimited.toEntity().toJson()),
            QStringLiteral(R"({"auto_approve_manual_entries":false,"auto_approve_gps_entries":false,)"
                           R"("auto_approve_tag_entries":true,"auto_approve_terminal_entries":false,)"
                           R"("app_stamping_enabled":true,"pauses_enabled":false,"max_pause_minutes_per_day":null,)"
                           R"("deduct_legal_breaks":false,"gps_enabled":false,"gps_radius_meters":150})"));
    }

    void holidayTablesAndRule()
    {
        // Two years with 19 holidays each.
        QCOMPARE(germanPublicHolidays().size(), 38);
        QCOMPARE(germanPublicHolidays().first().name, QStringLiteral("Neujahr"));
        QCOMPARE(germanPublicHolidays().last().date.date(), QDate(2027, 12, 26));
        // The calculated holidays have to match the fixed tables entry by entry, order included.
        for (int year : {2026, 2027}) {
            const QList<PublicHoliday> &table = year == 2026 ? germanPublicHolidays2026() : germanPublicHolidays2027();
            const QList<PublicHoliday> rule = germanPublicHolidaysOfYear(year);
            // A difference in size ends the test here, so the index below stays within both lists.
            QCOMPARE(rule.size(), table.size());
            for (qsizetype i = 0; i < rule.size(); ++i) {
                QCOMPARE(rule[i].date, table[i].date);
                QCOMPARE(rule[i].name, table[i].name);
                QCOMPARE(rule[i].nationwide, table[i].nationwide);
            }
        }
    }

    // Years without a fixed table. Easter falls between 31 March and 21 April here, so Good Friday
    // and Easter are tested in March and in April.
    void holidaysOfOtherYears_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QDate>("easter");
        QTest::addColumn<QDate>("repentance");
        QTest::newRow("2024") << 2024 << QDate(2024, 3, 31) << QDate(2024, 11, 20);
        QTest::newRow("2025") << 2025 << QDate(2025, 4, 20) << QDate(2025, 11, 19);
        QTest::newRow("2028") << 2028 << QDate(2028, 4, 16) << QDate(2028, 11, 22);
        QTest::newRow("2029") << 2029 << QDate(2029, 4, 1) << QDate(2029, 11, 21);
        QTest::newRow("2030") << 2030 << QDate(2030, 4, 21) << QDate(2030, 11, 20);
    }
    void holidaysOfOtherYears()
    {
        QFETCH(int, year);
        QFETCH(QDate, easter);
        QFETCH(QDate, repentance);
        const QList<PublicHoliday> holidays = germanPublicHolidaysOfYear(year);
        QCOMPARE(holidays.size(), 19);
        // The tests rely on fixed positions: Good Friday at 3, Easter Sunday at 4 and the day of
        // repentance at 16, however the dates move.
        QCOMPARE(holidays[4].date.date(), easter);
        QCOMPARE(holidays[3].date.date(), easter.addDays(-2));
        QCOMPARE(holidays[16].date.date(), repentance);
        // Nine of the 19 apply nationwide, whatever the year.
        QCOMPARE(std::count_if(holidays.begin(), holidays.end(), [](const PublicHoliday &h) { return h.nationwide; }),
                 9);
    }
};

MORVANTIS_GUILESS_TEST(TimeTrackingRecordsTest)
#include "time_tracking_records_test.moc"
