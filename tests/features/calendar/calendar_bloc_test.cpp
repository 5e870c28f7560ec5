// The calendar's state holder: day pieces over clock changes, ranges, dialog requests, saves and
// overlapping loads, against an in-memory calendar.

#include <QTest>

#include "api_repository/api_error.h"
#include "features/calendar/blocs/calendar_bloc.h"
#include "features/calendar/fake_calendar_repository.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace calendar;

namespace {

QDateTime calendarAt(int year, int month, int day, int hour, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

using Ranges = QList<std::pair<QDateTime, QDateTime>>;

} // namespace

class CalendarBlocTest : public QObject {
    Q_OBJECT

    std::shared_ptr<FakeCalendarRepository> m_repository;
    // Monday 20 Oct 2025, 09:30.
    const QDateTime m_now = calendarAt(2025, 10, 22, 9, 30);

    std::unique_ptr<CalendarBloc> makeBloc()
    {
        return std::make_unique<CalendarBloc>(1, m_repository, std::nullopt, std::nullopt, [this] { return m_now; });
    }

private Q_SLOTS:
    void init()
    {
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        qputenv("TZ", "Europe/Berlin");
        m_repository = std::make_shared<FakeCalendarRepository>();
    }

    void cutsEntriesIntoCalendarDays_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<Ranges>("pieces");
        QTest::newRow("one day stays whole") << calendarAt(2025, 10, 20, 10) << calendarAt(2025, 10, 20, 11)
                                             << Ranges{{calendarAt(2025, 10, 20, 10), calendarAt(2025, 10, 20, 11)}};
        QTest::newRow("Monday night to Wednesday morning")
            << calendarAt(2025, 10, 20, 22) << calendarAt(2025, 10, 22, 8)
            << Ranges{{calendarAt(2025, 10, 20, 22), calendarAt(2025, 10, 20, 23, 59, 59)},
                      {calendarAt(2025, 10, 21, 0), calendarAt(2025, 10, 21, 23, 59, 59)},
                      {calendarAt(2025, 10, 22, 0), calendarAt(2025, 10, 22, 8)}};
        QTest::newRow("ending at midnight gives no piece for the next day")
            << calendarAt(2025, 10, 20, 10) << calendarAt(2025, 10, 21, 0)
            << Ranges{{calendarAt(2025, 10, 20, 10), calendarAt(2025, 10, 20, 23, 59, 59)}};
        QTest::newRow("over the Sunday of 25 hours")
            << calendarAt(2025, 10, 25, 10) << calendarAt(2025, 10, 27, 9)
            << Ranges{{calendarAt(2025, 10, 25, 10), calendarAt(2025, 10, 25, 23, 59, 59)},
                      {calendarAt(2025, 10, 26, 0), calendarAt(2025, 10, 26, 23, 59, 59)},
                      {calendarAt(2025, 10, 27, 0), calendarAt(2025, 10, 27, 9)}};
        QTest::newRow("over the Sunday of 23 hours")
            << calendarAt(2025, 3, 29, 10) << calendarAt(2025, 3, 31, 9)
            << Ranges{{calendarAt(2025, 3, 29, 10), calendarAt(2025, 3, 29, 23, 59, 59)},
                      {calendarAt(2025, 3, 30, 0), calendarAt(2025, 3, 30, 23, 59, 59)},
                      {calendarAt(2025, 3, 31, 0), calendarAt(2025, 3, 31, 9)}};
    }
    void cutsEntriesIntoCalendarDays()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(Ranges, pieces);
        const CalendarEvent event = calendarFixture(QStringLiteral("e1"), start, end);
        const QList<CalendarEvent> cut = calendarDayPieces(event);
        Ranges got;
        for (const CalendarEvent &piece : cut) {
            got.append({piece.startTime, piece.endTime});
            QCOMPARE(piece.calendarEventId, event.calendarEventId);
            QCOMPARE(piece.title, event.title);
        }
        QCOMPARE(got, pieces);
        if (pieces.size() == 1 && pieces.first().second == end)
            QCOMPARE(cut.first(), event);
    }

    void loadsTheCurrentWeekAndKeepsWholeEntries()
    {
        m_repository->events = {
            calendarFixture(QStringLiteral("long"), calendarAt(2025, 10, 20, 22), calendarAt(2025, 10, 22, 8)),
            calendarFixture(QStringLiteral("short"), calendarAt(2025, 10, 23, 10), calendarAt(2025, 10, 23, 11))};
        auto bloc = makeBloc();
        QCOMPARE(bloc->state().status, CalendarStatus::loading);
        StateRecorder recorder(*bloc);
        bloc->add(LoadCalendarEvents{});
        QTRY_COMPARE(recorder.states.size(), 2);

        // The range goes in first without a loading status; the answer follows.
        QCOMPARE(recorder.states[0].status, CalendarStatus::loading);
        QCOMPARE(recorder.states[0].query, QString());
        const CalendarState &loaded = recorder.states[1];
        QCOMPARE(loaded.status, CalendarStatus::loaded);
        QCOMPARE(loaded.start, calendarAt(2025, 10, 20, 0));
        QCOMPARE(loaded.end, QDateTime(QDate(2025, 10, 26), QTime(23, 59, 59, 999)));
        QCOMPARE(loaded.calendarEvents->size(), 4);
        QCOMPARE(loaded.calendarEventsHead.size(), size_t(2));
        QCOMPARE(loaded.calendarEventsHead.at(QStringLiteral("long")), m_repository->events.first());
        QCOMPARE(loaded.totalDocumentCountDateRange, 2);
        QCOMPARE(loaded.eventStore->entries().size(), 4);
        QCOMPARE(loaded.eventStore->entries()[1].payload.startTime, calendarAt(2025, 10, 21, 0));
        QCOMPARE(m_repository->script.calls, QStringList{QStringLiteral("queryCalendarEvents 1 2025-10-20T00:00:00")});
    }

    void aReloadDoesNotGoBackToLoading()
    {
        auto bloc = makeBloc();
        bloc->add(LoadCalendarEvents{});
        QTRY_COMPARE(bloc->state().status, CalendarStatus::loaded);
        StateRecorder recorder(*bloc);
        const QDateTime nextMonday = calendarAt(2025, 10, 27, 0);
        const QDateTime nextEnd = QDateTime(QDate(2025, 11, 2), QTime(23, 59, 59, 999));
        m_repository->script.stall(QStringLiteral("queryCalendarEvents"));
        bloc->add(LoadCalendarEvents{nextMonday, nextEnd});
        QTRY_COMPARE(m_repository->script.waitingCount(), 1);
        QCOMPARE(bloc->state().status, CalendarStatus::loaded);
        QCOMPARE(bloc->state().start, nextMonday);
        m_repository->script.release();
        QTRY_COMPARE(m_repository->ranges.size(), 2);
        for (const CalendarState &state : recorder.states)
            QCOMPARE_NE(state.status, CalendarStatus::loading);
    }

    void anOlderRangesAnswerIsDropped()
    {
        auto bloc = makeBloc();
        m_repository->events = {
            calendarFixture(QStringLiteral("old"), calendarAt(2025, 10, 20, 10), calendarAt(2025, 10, 20, 11))};
        m_repository->script.stall(QStringLiteral("queryCalendarEvents"));
        bloc->add(LoadCalendarEvents{});
        QTRY_COMPARE(m_repository->script.waitingCount(), 1);
        m_repository->script.resume(QStringLiteral("queryCalendarEvents"));
        m_repository->events = {
            calendarFixture(QStringLiteral("new"), calendarAt(2025, 10, 27, 10), calendarAt(2025, 10, 27, 11))};
        bloc->add(LoadCalendarEvents{calendarAt(2025, 10, 27, 0), calendarAt(2025, 11, 2, 23, 59, 59)});
        QTRY_COMPARE(bloc->state().status, CalendarStatus::loaded);
        m_repository->script.release();
        runUntilIdle();
        QCOMPARE(bloc->state().calendarEventsHead.count(QStringLiteral("new")), size_t(1));
        QCOMPARE(bloc->state().calendarEventsHead.count(QStringLiteral("old")), size_t(0));
        QCOMPARE(bloc->state().start, calendarAt(2025, 10, 27, 0));
    }

    void aTapOnAPieceAsksForTheWholeEntry_data()
    {
        QTest::addColumn<CalendarEventCategory>("category");
        QTest::addColumn<bool>("isBlocker");
        QTest::addColumn<bool>("blockerDialog");
        QTest::newRow("appointment") << CalendarEventCategory::manual << false << false;
        QTest::newRow("blocker entry") << CalendarEventCategory::blocker << false << true;
        QTest::newRow("long press on an appointment") << CalendarEventCategory::job << true << true;
    }
    void aTapOnAPieceAsksForTheWholeEntry()
    {
        QFETCH(CalendarEventCategory, category);
        QFETCH(bool, isBlocker);
        QFETCH(bool, blockerDialog);
        const CalendarEvent whole = calendarFixture(QStringLiteral("long"), calendarAt(2025, 10, 20, 22),
                                                    calendarAt(2025, 10, 22, 8), category);
        m_repository->events = {whole};
        auto bloc = makeBloc();
        bloc->add(LoadCalendarEvents{});
        QTRY_COMPARE(bloc->state().status, CalendarStatus::loaded);
        const CalendarEvent tuesday = bloc->state().calendarEvents->at(1);
        bloc->add(EditCalendarEvent{tuesday, std::nullopt, std::nullopt, isBlocker});
        QVERIFY(bloc->state().uiEvent);
        if (blockerDialog) {
            const auto *request = std::get_if<ShowEditBlockerDialog>(bloc->state().uiEvent.get());
            QVERIFY(request);
            QCOMPARE(request->event, whole);
        } else {
            const auto *request = std::get_if<ShowEditCalendarEventDialog>(bloc->state().uiEvent.get());
            QVERIFY(request);
            QCOMPARE(request->event, whole);
        }
        // The request is one-shot: consuming drops it, and the next request is a new state again.
        bloc->add(ConsumeUiEvent{});
        QVERIFY(!bloc->state().uiEvent);
        StateRecorder recorder(*bloc);
        bloc->add(EditCalendarEvent{tuesday, std::nullopt, std::nullopt, isBlocker});
        bloc->add(ConsumeUiEvent{});
        bloc->add(EditCalendarEvent{tuesday, std::nullopt, std::nullopt, isBlocker});
        QCOMPARE(recorder.states.size(), 3);
    }

    void aNewAppointmentCarriesTheJobAndCustomer()
    {
        JobData job;
        job.jobNumber = QStringLiteral("120001");
        CalendarBloc bloc(3, m_repository, Job(job), std::nullopt);
        const QDateTime slot = calendarAt(2025, 10, 23, 14);
        bloc.add(EditCalendarEvent{std::nullopt, slot, std::nullopt, false});
        const auto *request = std::get_if<ShowEditCalendarEventDialog>(bloc.state().uiEvent.get());
        QVERIFY(request);
        QCOMPARE(request->job->jobNumber, QStringLiteral("120001"));
        QCOMPARE(request->start, slot);
        QVERIFY(!request->event);
    }

    void savingCreatesOrUpdatesThenReloadsTheSameRange_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("call");
        QTest::newRow("new") << QString() << QStringLiteral("createCalendarEvent");
        QTest::newRow("stored") << QStringLiteral("e7") << QStringLiteral("updateCalendarEvent e7");
    }
    void savingCreatesOrUpdatesThenReloadsTheSameRange()
    {
        QFETCH(QString, id);
        QFETCH(QString, call);
        auto bloc = makeBloc();
        const QDateTime monday = calendarAt(2025, 11, 3, 0);
        bloc->add(LoadCalendarEvents{monday, calendarAt(2025, 11, 9, 23, 59, 59)});
        QTRY_COMPARE(bloc->state().status, CalendarStatus::loaded);
        bloc->add(SaveCalendarEvent{calendarFixture(id, calendarAt(2025, 11, 4, 9), calendarAt(2025, 11, 4, 10))});
        QTRY_COMPARE(m_repository->script.calls.size(), 3);
        QCOMPARE(m_repository->script.calls[1], call);
        QCOMPARE(m_repository->script.calls[2], QStringLiteral("queryCalendarEvents 1 2025-11-03T00:00:00"));
    }

    void aFailedSaveKeepsTheShownEntries()
    {
        m_repository->events = {
            calendarFixture(QStringLiteral("e1"), calendarAt(2025, 10, 20, 10), calendarAt(2025, 10, 20, 11))};
        auto bloc = makeBloc();
        bloc->add(LoadCalendarEvents{});
        QTRY_COMPARE(bloc->state().status, CalendarStatus::loaded);
        const auto shown = bloc->state().calendarEvents;
        m_repository->script.failWith(QStringLiteral("createCalendarEvent"),
                                      BadRequestError(QStringLiteral("Zeitraum belegt")));
        bloc->add(SaveCalendarEvent{calendarFixture({}, calendarAt(2025, 10, 21, 9), calendarAt(2025, 10, 21, 10))});
        QTRY_COMPARE(bloc->state().status, CalendarStatus::error);
        QVERIFY(bloc->state().message->contains(QStringLiteral("Zeitraum belegt")));
        QCOMPARE(bloc->state().calendarEvents, shown);
        runUntilIdle();
        QCOMPARE(m_repository->ranges.size(), 1); // no reload after a failure
    }

    void aFailedLoadKeepsTheLastEntriesAndTheNewRange()
    {
        m_repository->events = {
            calendarFixture(QStringLiteral("e1"), calendarAt(2025, 10, 20, 10), calendarAt(2025, 10, 20, 11))};
        auto bloc = makeBloc();
        bloc->add(LoadCalendarEvents{});
        QTRY_COMPARE(bloc->state().status, CalendarStatus::loaded);
        m_repository->script.failWith(QStringLiteral("queryCalendarEvents"),
                                      UnknownError(500, QStringLiteral("kaputt")));
        bloc->add(LoadCalendarEvents{calendarAt(2025, 10, 27, 0), calendarAt(2025, 11, 2, 23, 59, 59)});
        QTRY_COMPARE(bloc->state().status, CalendarStatus::error);
        QCOMPARE(bloc->state().start, calendarAt(2025, 10, 27, 0));
        QCOMPARE(bloc->state().calendarEventsHead.size(), size_t(1));
        QCOMPARE(bloc->state().eventStore->entries().size(), 1);
    }

    void theShiftStartIsSetAndCleared()
    {
        auto bloc = makeBloc();
        const QDateTime slot = calendarAt(2025, 10, 21, 10);
        bloc->add(SetShiftStartDate{slot});
        QCOMPARE(bloc->state().shiftSelectStartDate, slot);
        bloc->add(LoadCalendarEvents{});
        QTRY_COMPARE(bloc->state().status, CalendarStatus::loaded);
        QCOMPARE(bloc->state().shiftSelectStartDate, slot);
        bloc->add(SetShiftStartDate{std::nullopt});
        QVERIFY(!bloc->state().shiftSelectStartDate);
    }
};

MORVANTIS_TEST(CalendarBlocTest)
#include "calendar_bloc_test.moc"
