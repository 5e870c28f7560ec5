#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "branch_repository/api_branch_repository.h"
#include "components/custom_text_field.h"
#include "features/settings/general_settings/blocs/calendar_settings_bloc.h"
#include "features/settings/general_settings/blocs/time_tracking_settings_bloc.h"
#include "features/settings/general_settings/screens/general_settings_calendar_screen.h"
#include "features/settings/general_settings/screens/general_settings_time_tracking_screen.h"
#include "features/time_terminal/dialogs/terminal_pin_dialog.h"
#include "general_settings_fixture.h"
#include "scheduled_work_repository/api_scheduled_work_repository.h"
#include "scheduled_work_repository/api_time_terminal_repository.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/started_requests.h"
#include "support/test_main.h"

using namespace settings;
using namespace time_terminal;

using namespace Qt::StringLiterals;

namespace {

Json calendarPagesBranch(int number, const char *name)
{
    return {{"branch_number", number}, {"name", name},        {"street", "Straße 1"},      {"plz", "10115"},
            {"city", "Berlin"},        {"email", "f@x.de"},   {"telephone_number", "030"}, {"users", Json::array()},
            {"latitude", nullptr},     {"longitude", nullptr}};
}

Json calendarPagesSlot(const char *id, int branch, int weekday, const char *start)
{
    return {{"public_calendar_time_slot_id", id},
            {"branch_number", branch},
            {"weekday", weekday},
            {"start_time", std::string("2000-01-01T") + start + ":00.000"},
            {"end_time", "2000-01-01T17:00:00.000"},
            {"duration_minutes", 30}};
}

} // namespace

// The calendar and time-tracking pages against the test backend.
class CalendarTimeTrackingPagesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GeneralSettingsFixture> m_fixture;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    GeneralSettingsFixture &f() { return *m_fixture; }

    std::shared_ptr<ApiBranchRepository> branches() { return std::make_shared<ApiBranchRepository>(f().env().api()); }

private Q_SLOTS:
    void init()
    {
        qputenv("TZ", "Europe/Berlin");
        m_fixture = std::make_unique<GeneralSettingsFixture>();
        m_dialogs = std::make_shared<ScriptedDialogService>();
    }
    void cleanup() { m_fixture.reset(); }

    void clockTimesAreReadStrictly_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("minutes"); // -1: refused
        QTest::newRow("morning") << u"09:30"_s << 570;
        QTest::newRow("last minute") << u"23:59"_s << 1439;
        QTest::newRow("24:00") << u"24:00"_s << -1;
        QTest::newRow("minute 60") << u"10:60"_s << -1;
        QTest::newRow("no colon") << u"0930"_s << -1;
        QTest::newRow("sign") << u"-1:30"_s << -1;
    }
    void clockTimesAreReadStrictly()
    {
        QFETCH(QString, text);
        QFETCH(int, minutes);
        QCOMPARE(parseCalendarTime(text), minutes < 0 ? std::nullopt : std::optional<int>(minutes));
    }

    // Rows come in weekday order from every branch (also past the first 25); a new row is saved with
    // "09:30" as 2000-01-01T09:30:00.000 and reads back "09:30" with its new id; the link carries the
    // branch's number; a change stored elsewhere survives because the save starts from a fresh shop.
    void periodsLoadFromEveryBranchAndSaveAsClockTimes()
    {
        std::vector<Json> records;
        for (int i = 1; i <= 30; ++i)
            records.push_back(calendarPagesBranch(i, qPrintable(u"Filiale %1"_s.arg(i))));
        f().backend().seedMany(u"branches"_s, records);
        f().backend().updateRecord(
            u"shops"_s, u"7"_s,
            {{"public_calendar_time_slots",
              Json::array({calendarPagesSlot("s1", 30, 4, "10:00"), calendarPagesSlot("s2", 1, 0, "08:00")})}});
        CalendarSettingsBloc bloc(branches(), f().repository, f().currentShop());
        GeneralSettingsCalendarScreen page(bloc);
        page.show();
        bloc.add(CalendarSettingsEvent::InitializeCalendarSettings{});
        QTRY_VERIFY2(bloc.state().loaded, qPrintable(bloc.state().message.value_or(QString())));
        QCOMPARE(bloc.state().branches.size(), 30);
        QCOMPARE(bloc.state().availableTimeslots.size(), 2);
        QCOMPARE(bloc.state().availableTimeslots[0].weekday, u"Montag"_s);
        QCOMPARE(bloc.state().availableTimeslots[1].startTime, u"10:00"_s);

        page.copyLink(30);
        QVERIFY(QGuiApplication::clipboard()->text().endsWith(u"/frontend/calendar/store/7?branch=30"_s));

        bloc.add(CalendarSettingsEvent::AddTimeslot{});
        QCOMPARE(page.rows().size(), 3);
        const auto row = page.rows()[2];
        QCOMPARE(row.branch->text(), u"Filiale 30"_s);
        row.weekday->setText(u"Dienstag"_s);
        row.start->setText(u"24:00"_s);
        row.end->setText(u"12:00"_s);
        row.duration->setText(u"45"_s);
        page.save();
        QCOMPARE(row.start->errorText(), u"Bitte eine gültige Uhrzeit eingeben (HH:MM)"_s);
        QCOMPARE(f().saves(), 0);

        f().backend().updateRecord(u"shops"_s, u"7"_s, {{"name", "Anderswo gespeichert"}});
        page.rows()[2].start->setText(u"09:30"_s);
        page.save();
        QTRY_COMPARE(bloc.state().status, CalendarSettingsStatus::saved);
        const Json body = f().lastSave();
        QCOMPARE(body["name"].get<std::string>(), std::string("Anderswo gespeichert"));
        const Json slots = body["public_calendar_time_slots"];
        QCOMPARE(slots.size(), size_t(3));
        QVERIFY(!slots[2].contains("public_calendar_time_slot_id"));
        QCOMPARE(slots[2]["start_time"].get<std::string>(), std::string("2000-01-01T09:30:00.000"));
        QCOMPARE(slots[2]["weekday"].get<int>(), 1);
        QCOMPARE(slots[2]["branch_number"].get<int>(), 30);
        const QList<PublicCalendarTimeSlotWrapper> rows = bloc.state().availableTimeslots;
        QCOMPARE(rows[1].weekday, u"Dienstag"_s);
        QCOMPARE(rows[1].startTime, u"09:30"_s);
        QVERIFY(rows[1].stored && !rows[1].stored->publicCalendarTimeSlotId.isEmpty());
    }

    // A failed load allows no save (it would remove every stored period); a row whose branch text
    // names no branch stays on the page and its message stops the save.
    void noSaveAfterAFailedLoadAndStrayRowsStayInView()
    {
        f().backend().respond("GET", u"/branches"_s, BackendResponse::error(500, u"kaputt"_s), 1);
        CalendarSettingsBloc failed(branches(), f().repository, f().currentShop());
        failed.add(CalendarSettingsEvent::InitializeCalendarSettings{});
        QTRY_COMPARE(failed.state().status, CalendarSettingsStatus::error);
        failed.add(CalendarSettingsEvent::SaveChanges{});
        runUntilIdle();
        QCOMPARE(f().savesStarted(), 0);
        QCOMPARE(f().saves(), 0);

        f().backend().seed(u"branches"_s, calendarPagesBranch(1, "Mitte"));
        CalendarSettingsBloc bloc(branches(), f().repository, f().currentShop());
        GeneralSettingsCalendarScreen page(bloc);
        page.show();
        bloc.add(CalendarSettingsEvent::InitializeCalendarSettings{});
        QTRY_VERIFY(bloc.state().loaded);
        bloc.add(CalendarSettingsEvent::AddTimeslot{});
        page.rows()[0].branch->setText(u"Mit"_s);
        // Leaving the field takes the row (after the field's signal, which the rebuild would cut off).
        Q_EMIT page.rows()[0].branch->finished();
        QTRY_COMPARE(bloc.state().availableTimeslots[0].branch, u"Mit"_s);
        page.save();
        QCOMPARE(page.rows().size(), 1);
        QCOMPARE(bloc.state().availableTimeslots[0].branch, u"Mit"_s);
        QTRY_VERIFY(page.rows()[0].branch->isVisible());
        QCOMPARE(page.rows()[0].branch->errorText(), u"Ungültiger Filialname"_s);
        QCOMPARE(f().saves(), 0);
    }

    void radiusAndPauseLimitsAreChecked_data()
    {
        QTest::addColumn<QString>("radius");
        QTest::addColumn<bool>("valid");
        QTest::newRow("9") << u"9"_s << false;
        QTest::newRow("10") << u"10"_s << true;
        QTest::newRow("5000") << u"5000"_s << true;
        QTest::newRow("5001") << u"5001"_s << false;
        QTest::newRow("blanks") << u" 150 "_s << true;
    }
    void radiusAndPauseLimitsAreChecked()
    {
        QFETCH(QString, radius);
        QFETCH(bool, valid);
        QCOMPARE(parseGpsRadius(radius).has_value(), valid);
    }

    // No save before the stored settings were loaded; a radius of 9 is refused; an emptied pause
    // limit goes as null; the hidden tag flag goes back as loaded.
    void timeTrackingSavesOnlyWhatWasLoaded()
    {
        f().backend().seed(u"time-tracking-settings"_s, {{"id", "shop"},
                                                         {"auto_approve_tag_entries", false},
                                                         {"gps_enabled", true},
                                                         {"gps_radius_meters", 300},
                                                         {"pauses_enabled", true},
                                                         {"max_pause_minutes_per_day", 45}});
        f().backend().respond("GET", u"/time-tracking-settings"_s, BackendResponse::error(500, u"kaputt"_s), 1);
        auto work = std::make_shared<ApiScheduledWorkRepository>(f().env().api());
        auto terminal = std::make_shared<ApiTimeTerminalRepository>(f().env().api());
        TimeTrackingSettingsBloc bloc(work, terminal);
        GeneralSettingsTimeTrackingScreen page(bloc, m_dialogs);
        page.show();
        bloc.add(TimeTrackingSettingsEvent::LoadTimeTrackingSettings{});
        QTRY_COMPARE(bloc.state().status, TimeTrackingSettingsStatus::error);
        page.save();
        runUntilIdle();
        QCOMPARE(startedRequests(f().env(), QStringLiteral("put"), u"/time-tracking-settings"_s), 0);
        QCOMPARE(f().backend().requestCount("PUT", u"/time-tracking-settings"_s), 0);

        bloc.add(TimeTrackingSettingsEvent::LoadTimeTrackingSettings{});
        QTRY_COMPARE(bloc.state().status, TimeTrackingSettingsStatus::loaded);
        auto *radius = page.findChild<CustomTextField *>(u"gpsRadiusField"_s);
        auto *pause = page.findChild<CustomTextField *>(u"pauseLimitField"_s);
        QCOMPARE(radius->text(), u"300"_s);
        QCOMPARE(pause->text(), u"45"_s);
        radius->setText(u"9"_s);
        page.save();
        QCOMPARE(radius->errorText(), u"Bitte eine ganze Zahl zwischen 10 und 5000 eingeben"_s);
        radius->setText(u"5000"_s);
        Q_EMIT radius->changed();
        pause->setText(QString());
        Q_EMIT pause->changed();
        page.save();
        QTRY_COMPARE(bloc.state().status, TimeTrackingSettingsStatus::saved);
        const Json body = f().backend().requests("PUT", u"/time-tracking-settings"_s).last().json();
        QCOMPARE(QString::fromStdString(body["max_pause_minutes_per_day"].dump()), u"null"_s);
        QCOMPARE(body["gps_radius_meters"].get<int>(), 5000);
        QCOMPARE(body["auto_approve_tag_entries"].get<bool>(), false);
        QVERIFY(!body.contains("has_terminal_exit_pin"));
        QCOMPARE(pause->text(), QString());
    }

    // The exit PIN: cancelling sends nothing; a confirmed PIN turns the tile to "Festgelegt".
    void theExitPinTurnsTheTileToSet()
    {
        auto work = std::make_shared<ApiScheduledWorkRepository>(f().env().api());
        auto terminal = std::make_shared<ApiTimeTerminalRepository>(f().env().api());
        TimeTrackingSettingsBloc bloc(work, terminal);
        GeneralSettingsTimeTrackingScreen page(bloc, m_dialogs);
        page.show();
        bloc.add(TimeTrackingSettingsEvent::LoadTimeTrackingSettings{});
        QTRY_COMPARE(bloc.state().status, TimeTrackingSettingsStatus::loaded);
        auto *label = page.findChild<QLabel *>(u"terminalPinStateLabel"_s);
        QCOMPARE(label->text(), u"Nicht festgelegt"_s);
        m_dialogs->dialogResults.enqueue(QDialog::Rejected);
        page.setTerminalPin();
        QTRY_COMPARE(m_dialogs->shownDialogs.size(), 1);
        QCOMPARE(f().backend().requestCount("PUT", u"/time-terminal/exit-pin"_s), 0);

        bloc.add(TimeTrackingSettingsEvent::SetTerminalExitPin{u"0815"_s});
        QTRY_COMPARE(bloc.state().status, TimeTrackingSettingsStatus::saved);
        QCOMPARE(label->text(), u"Festgelegt"_s);
        QCOMPARE(f().backend().requests("PUT", u"/time-terminal/exit-pin"_s).last().json()["pin"].get<std::string>(),
                 std::string("0815"));
    }

    void theExitPinDialogWantsTheSameFourToEightDigitsTwice()
    {
        TerminalPinDialog dialog(TerminalPinDialog::exitPinConfig());
        QSignalSpy saved(&dialog, &TerminalPinDialog::saved);
        QVERIFY(dialog.pinField()->obscureText());
        dialog.pinField()->setText(u"123"_s);
        dialog.repeatField()->setText(u"123"_s);
        dialog.save();
        dialog.pinField()->setText(u"123456789"_s);
        dialog.repeatField()->setText(u"123456789"_s);
        dialog.save();
        dialog.pinField()->setText(u"1234"_s);
        dialog.repeatField()->setText(u"1235"_s);
        dialog.save();
        QCOMPARE(saved.size(), 0);
        dialog.repeatField()->setText(u"1234"_s);
        dialog.save();
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first().first().toString(), u"1234"_s);
    }
};

MORVANTIS_TEST(CalendarTimeTrackingPagesTest)
#include "calendar_time_tracking_pages_test.moc"
