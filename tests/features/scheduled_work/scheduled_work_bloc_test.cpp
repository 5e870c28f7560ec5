/*
 * Drives a ScheduledWorkBloc with events against a fake repository and checks the state it
 * publishes, the calendar entries it builds and the repository calls it makes. The repository and
 * its records are rebuilt before each test, and the bloc gets a fixed clock, so a load without
 * dates means the week of Monday, 16 March 2026. Loads and writes finish in the event loop, so
 * tests wait for them with the QTRY macros, while simple switches are compared right after add().
 * The script inside the fake stalls, fails and records calls, which lets a test put a close or a
 * second load between a call and its answer.
 */
#include <variant>

#include <QTest>

#include "fake_scheduled_work_repository.h"
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace scheduled_work;

using namespace ScheduledWorkEvent;

namespace {

// Wednesday of the week 16 to 22 March 2026.
const QDateTime planNow(QDate(2026, 3, 18), QTime(10, 0));

// Status defaults to approved, so a caller names it just for the requested and rejected cases. The
// end is exclusive for whole days: an absence on the 17th runs from the 17th 00:00 to the 18th
// 00:00.
Vacation planAbsence(const QString &id, const User &user, VacationType type, QDateTime start, QDateTime end,
                     VacationStatus status = VacationStatus::approved)
{
    VacationData data;
    data.vacationId = id;
    data.userEmail = user.email;
    data.user = user;
    data.vacationType = type;
    data.startTime = start;
    data.endTime = end;
    data.status = status;
    return Vacation(data);
}

// The e-mail is filled from the same user as the record, so the two cannot disagree within one
// shift.
ScheduledWork planShift(const QString &id, const User &user, QDateTime start, QDateTime end)
{
    ScheduledWorkData data;
    data.scheduledWorkId = id;
    data.userEmail = user.email;
    data.user = user;
    data.startTime = start;
    data.endTime = end;
    return ScheduledWork(data);
}

// Flattens the calendar into "title|description" strings in the order of the entries, so one
// comparison checks wording, order and count together. An entry without a description ends in the
// bare bar, as in "Anna Öztürk|".
QStringList planTitles(const ScheduledWorkState &state)
{
    QStringList titles;
    for (const ScheduledWorkCalendarEntry &entry : state.calendarEntries->entries())
        titles << entry.title + u'|' + entry.description.value_or(QString());
    return titles;
}

} // namespace

// Qt Test runs the private slots that return void and take no parameters as tests; a slot whose
// name ends in _data supplies the rows for the test of the same name.
class ScheduledWorkBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so a test may
    // change the repository, its script or the records without affecting the next one.
    void init()
    {
        m_repository = std::make_shared<FakeScheduledWorkRepository>();
        m_admin =
            scheduledWorkUser(QStringLiteral("chef@x.de"), QStringLiteral("Chef"), QStringLiteral("Zander"), true);
        m_anna = scheduledWorkUser(QStringLiteral("anna@x.de"), QStringLiteral("Anna"), QStringLiteral("Öztürk"));
        m_bert = scheduledWorkUser(QStringLiteral("bert@x.de"), QStringLiteral("Bert"), QStringLiteral("Ostermann"));
        // The admin, Zander, stands first although the name sorts last, so the worker test fails
        // if the bloc passes the list on unsorted.
        m_workers = {m_admin, m_anna, m_bert};
        m_repository->shifts = {planShift(QStringLiteral("s1"), m_anna, QDateTime(QDate(2026, 3, 16), QTime(8, 0)),
                                          QDateTime(QDate(2026, 3, 16), QTime(16, 0)))};
        // One absence for each visibility rule: v1 is approved sick leave, which the admin sees
        // and Anna does not; v2 is a requested vacation, which both see; v3 is rejected and
        // appears for neither.
        m_repository->vacations = {
            planAbsence(QStringLiteral("v1"), m_bert, VacationType::sickLeave,
                        QDateTime(QDate(2026, 3, 17), QTime(0, 0)), QDateTime(QDate(2026, 3, 18), QTime(0, 0))),
            planAbsence(QStringLiteral("v2"), m_bert, VacationType::vacation,
                        QDateTime(QDate(2026, 3, 19), QTime(0, 0)), QDateTime(QDate(2026, 3, 20), QTime(0, 0)),
                        VacationStatus::requested),
            planAbsence(QStringLiteral("v3"), m_anna, VacationType::other, QDateTime(QDate(2026, 3, 20), QTime(0, 0)),
                        QDateTime(QDate(2026, 3, 21), QTime(0, 0)), VacationStatus::rejected)};
        // t1 runs from Monday 22:00 to Tuesday 02:00, so its tile has to be cut at the end of
        // Monday. t2 is rejected, so a load by the admin keeps one of the two.
        m_repository->trackedTimes = {
            scheduledWorkTracked(QStringLiteral("t1"), m_anna.email, QDateTime(QDate(2026, 3, 16), QTime(22, 0)),
                                 QDateTime(QDate(2026, 3, 17), QTime(2, 0))),
            scheduledWorkTracked(QStringLiteral("t2"), m_anna.email, QDateTime(QDate(2026, 3, 17), QTime(8, 0)),
                                 QDateTime(QDate(2026, 3, 17), QTime(9, 0)), TrackedTimeStatus::rejected)};
        TrackedTimeOverviewEntry row;
        row.userEmail = m_anna.email;
        row.summary.trackedHours = 12.5;
        m_repository->overview = {row};
    }

    // Although it stands among the slots, Qt Test does not run this as a test, because it returns
    // a value. The default clock can name planNow without a capture since that is a
    // namespace-scope constant.
    std::unique_ptr<ScheduledWorkBloc> makeBloc(std::function<QDateTime()> clock = [] { return planNow; })
    {
        // The lambda holds its own copy of the list, so the lookup needs neither this object nor
        // its member, and later changes to m_workers do not reach a bloc that is already built.
        const QList<User> workers = m_workers;
        return std::make_unique<ScheduledWorkBloc>(
            m_repository, [workers]() -> QCoro::Task<QList<User>> { co_return workers; },
            []() -> QCoro::Task<std::map<int, QString>> {
                co_return std::map<int, QString>{{1, QStringLiteral("Mitte")}};
            },
            std::move(clock));
    }

    // The first day, 1 March 2026, is a Sunday, so it belongs to the week that began in the month
    // before, on Monday, 23 February. A week start taken from Sunday would give 1 March itself.
    void weekRanges()
    {
        QCOMPARE(weekStartOf(QDateTime(QDate(2026, 3, 1), QTime(18, 0))), QDateTime(QDate(2026, 2, 23), QTime(0, 0)));
        QCOMPARE(weekEndOf(QDateTime(QDate(2026, 3, 1), QTime(18, 0))),
                 QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59, 999)));
        // The week of the spring change still runs from Monday 00:00 to Sunday 23:59:59.999.
        QCOMPARE(weekStartOf(QDateTime(QDate(2026, 3, 29), QTime(12, 0))), QDateTime(QDate(2026, 3, 23), QTime(0, 0)));
        // Where clocks go forward on 29 March, this week has 167 hours. Adding 7 times 24 hours to
        // Monday 00:00 would overshoot to Monday 01:00, so the end has to be reached by calendar
        // days.
        QCOMPARE(weekEndOf(QDateTime(QDate(2026, 3, 29), QTime(12, 0))),
                 QDateTime(QDate(2026, 3, 29), QTime(23, 59, 59, 999)));
    }

    // Rows for the clipping rules of a tile: it stays on the day it starts, ends at 23:59 at the
    // latest and is at least 30 minutes tall.
    void tileRanges_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<std::optional<QDateTime>>("end");
        QTest::addColumn<QTime>("from");
        QTest::addColumn<QTime>("to");
        const QDate day(2026, 3, 16);
        QTest::newRow("past midnight") << QDateTime(day, QTime(22, 0))
                                       << std::optional<QDateTime>(QDateTime(day.addDays(1), QTime(2, 0)))
                                       << QTime(22, 0) << QTime(23, 59);
        // Ten minutes of work, 10:00 to 10:10, are stretched downwards to 10:30.
        QTest::newRow("short") << QDateTime(day, QTime(10, 0))
                               << std::optional<QDateTime>(QDateTime(day, QTime(10, 10))) << QTime(10, 0)
                               << QTime(10, 30);
        // Without an end the time runs until now, which the test sets to 08:00 the next day, so
        // the end is cut to 23:59. From 23:45 that leaves 14 minutes, and as there is no room
        // below, the start moves up to 23:29.
        QTest::newRow("late and running")
            << QDateTime(day, QTime(23, 45)) << std::optional<QDateTime>() << QTime(23, 29) << QTime(23, 59);
    }
    void tileRanges()
    {
        QFETCH(QDateTime, start);
        QFETCH(std::optional<QDateTime>, end);
        // The second argument stands in for the current time and matters just to the row without
        // an end.
        const auto [a, b] = trackedTimeTileRange(scheduledWorkTracked(QStringLiteral("t"), QString(), start, end),
                                                 QDateTime(QDate(2026, 3, 17), QTime(8, 0)));
        QTEST(a.time(), "from");
        QTEST(b.time(), "to");
    }

    // Follows one admin load through filtering, sorting and calendar building, then switches to
    // worked times, then loads twice more.
    void anAdminLoadsTheWeekWithTrackedTimesAndHolidays()
    {
        auto bloc = makeBloc();
        // Without dates the bloc takes the week around its clock: Wednesday, 18 March gives the
        // start on Monday, 16 March that is checked below.
        bloc->add(LoadScheduledWork{m_admin, std::nullopt, std::nullopt});
        bloc->add(LoadScheduledWorkWorkers{});
        QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
        QTRY_COMPARE(bloc->state().workers.size(), 3);
        // German collation: Ö sorts with O, before Z.
        QCOMPARE(bloc->state().workers[0].lastName, QStringLiteral("Ostermann"));
        QCOMPARE(bloc->state().workers[1].lastName, QStringLiteral("Öztürk"));
        QCOMPARE(bloc->state().start, QDateTime(QDate(2026, 3, 16), QTime(0, 0)));
        // Rejected records are dropped: v3 leaves two of three absences and t2 leaves one of two
        // worked times.
        QCOMPARE(bloc->state().vacations.size(), 2);
        QCOMPARE(bloc->state().trackedTimes.size(), 1);
        QVERIFY(bloc->state().overview.has_value());
        QCOMPARE(bloc->state().branchNames.at(1), QStringLiteral("Mitte"));
        QCOMPARE(planTitles(bloc->state()),
                 (QStringList{QStringLiteral("Anna Öztürk|"), QStringLiteral("Bert Ostermann|Krankheit"),
                              QStringLiteral("Bert Ostermann|Urlaub (beantragt)")}));
        // Midnight to midnight makes a whole-day entry: it has no start time, and the exclusive
        // end on the 18th becomes the 17th as its last day.
        const ScheduledWorkCalendarEntry sick = bloc->state().calendarEntries->entries()[1];
        QCOMPARE(sick.startTime, std::nullopt);
        QCOMPARE(sick.endDate, QDate(2026, 3, 17));

        bloc->add(ToggleScheduledWorkDisplay{});
        // No wait is needed here, since the switch rebuilds the entries from the lists already
        // loaded, within add().
        QCOMPARE(planTitles(bloc->state()).first(), QStringLiteral("Anna Öztürk|Gearbeitet"));
        QCOMPARE(bloc->state().calendarEntries->entries().first().endTime->time(), QTime(23, 59));

        // Later loads take the branch names from the cache, which must still hold them every time.
        for (int round = 0; round < 2; ++round) {
            bloc->add(LoadScheduledWork{m_admin, std::nullopt, std::nullopt});
            // The status is still loaded from the round before, so waiting for loaded straight
            // away would succeed before the new load began. Seeing loading first ties the next
            // wait to this load.
            QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loading);
            QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
            QCOMPARE(bloc->state().branchNames.size(), size_t(1));
        }
    }

    // The page is left while the week loads: its holder goes while a lookup the load started still waits
    // for its answer. The answer, when it comes, ends the lookup without touching the holder that is gone
    // (the sanitizer build reports any write into it).
    void aLookupAnsweredAfterThePageWentLeavesTheHolderAlone_data() { addStalledLookupRows(); }
    void aLookupAnsweredAfterThePageWentLeavesTheHolderAlone()
    {
        QFETCH(QString, stalled);
        CallScript &script = m_repository->script;
        const QList<User> workers = m_workers;
        // Built by hand instead of with makeBloc(), because the branch names must also come
        // through the script for a row to be able to stall them. The reference to the script stays
        // valid after the bloc is gone, as m_repository keeps the fake alive.
        auto bloc = std::make_unique<ScheduledWorkBloc>(
            m_repository, [workers]() -> QCoro::Task<QList<User>> { co_return workers; },
            [&script] { return scriptedBranchNames(script); }, [] { return planNow; });
        // The stall has to be in place before the load is added, or the lookup could be answered
        // before the bloc is dropped.
        script.stall(stalled);
        bloc->add(LoadScheduledWork{m_admin, std::nullopt, std::nullopt});
        dropHolderWhileLookupWaits(bloc, script, stalled);
    }

    // Anna is no admin. Bert's approved sick leave is left out of her week, while his requested
    // vacation stays in.
    void aWorkerSeesShiftsButNoTrackedTimesNorOthersSickLeave()
    {
        auto bloc = makeBloc();
        // Asks for the worked-times display before loading. The shift still appears with an empty
        // description rather than "Gearbeitet", so the switch does not open that display to a
        // worker.
        bloc->add(ToggleScheduledWorkDisplay{});
        bloc->add(LoadScheduledWork{m_anna, std::nullopt, std::nullopt});
        QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
        QVERIFY(bloc->state().trackedTimes.isEmpty());
        QCOMPARE(bloc->state().overview, std::nullopt);
        QCOMPARE(planTitles(bloc->state()),
                 (QStringList{QStringLiteral("Anna Öztürk|"), QStringLiteral("Bert Ostermann|Urlaub (beantragt)")}));
        // The bloc must not even ask for worked times; filtering them out after a query would fail
        // here.
        QVERIFY(!m_repository->script.calls.join(u' ').contains(QStringLiteral("queryTrackedTimes")));
    }

    // Each row names a Monday and the holidays expected from there to Sunday. Easter Sunday, 5
    // April 2026, falls into the first week and is not listed, so that week holds Good Friday
    // alone.
    void holidaysOfAnyYear_data()
    {
        QTest::addColumn<QDate>("monday");
        QTest::addColumn<QStringList>("holidays");
        QTest::newRow("easter 2026") << QDate(2026, 3, 30) << QStringList{QStringLiteral("Karfreitag")};
        QTest::newRow("easter monday 2026") << QDate(2026, 4, 6) << QStringList{QStringLiteral("Ostermontag")};
        QTest::newRow("good friday 2028") << QDate(2028, 4, 10) << QStringList{QStringLiteral("Karfreitag")};
        // This week starts in 2024 and holds 1 January 2025, so looking up holidays for the year
        // of the Monday alone would miss it.
        QTest::newRow("new year 2025") << QDate(2024, 12, 30) << QStringList{QStringLiteral("Neujahr")};
        QTest::newRow("christmas 2025") << QDate(2025, 12, 22)
                                        << QStringList{QStringLiteral("1. Weihnachtstag"),
                                                       QStringLiteral("2. Weihnachtstag")};
    }
    void holidaysOfAnyYear()
    {
        QFETCH(QDate, monday);
        // With no shifts or absences, and no worked times for a worker, the titles left in the
        // calendar are the holidays.
        m_repository->shifts.clear();
        m_repository->vacations.clear();
        auto bloc = makeBloc();
        const QDateTime start(monday, QTime(0, 0));
        bloc->add(LoadScheduledWork{m_anna, start, weekEndOf(start)});
        QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
        QStringList names;
        for (const ScheduledWorkCalendarEntry &entry : bloc->state().calendarEntries->entries())
            names << entry.title;
        QTEST(names, "holidays");
    }

    // Selecting a day moves within the loaded week or loads another one, depending on whether a
    // user is known and where the day lies.
    void dayViewAndSelectingDays()
    {
        auto bloc = makeBloc();
        bloc->add(SelectDay{QDateTime(QDate(2026, 4, 1), QTime(9, 0))}); // no user yet: only the day changes
        QCOMPARE(bloc->state().selectedDay, QDate(2026, 4, 1));
        QVERIFY(m_repository->script.calls.isEmpty());
        bloc->add(LoadScheduledWork{m_anna, QDateTime(QDate(2026, 3, 23), QTime(0, 0)),
                                    weekEndOf(QDateTime(QDate(2026, 3, 23), QTime(0, 0)))});
        QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
        // The day selected before, 1 April, lies outside the week of 23 March, so the load moves
        // the selection to the first day of that week.
        QCOMPARE(bloc->state().selectedDay, QDate(2026, 3, 23));
        bloc->add(ToggleDayView{});
        QCOMPARE(bloc->state().selectedDay, QDate(2026, 3, 23)); // today lies outside the week
        // 30 March is the Monday after the loaded week, which ends on the 29th, so selecting it
        // loads the week it belongs to. The day view stays on across that load.
        bloc->add(SelectDay{QDateTime(QDate(2026, 3, 30), QTime(0, 0))});
        QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
        QCOMPARE(bloc->state().start, QDateTime(QDate(2026, 3, 30), QTime(0, 0)));
        QCOMPARE(bloc->state().selectedDay, QDate(2026, 3, 30));
        QVERIFY(bloc->state().dayView);
    }

    // Two loads overlap and the older one is answered last; its answer must not replace the newer
    // week.
    void theNewestWeekWins()
    {
        auto bloc = makeBloc();
        m_repository->script.stall(QStringLiteral("queryScheduledWork"));
        const QDateTime first(QDate(2026, 3, 16), QTime(0, 0));
        bloc->add(LoadScheduledWork{m_anna, first, weekEndOf(first)});
        // The second load may be added once the first is known to hang in its query; otherwise the
        // two would not overlap.
        QTRY_COMPARE(m_repository->script.waitingCount(), 1);
        // Lets later queries through while the first one goes on waiting until release().
        m_repository->script.resume(QStringLiteral("queryScheduledWork"));
        const QDateTime second(QDate(2026, 3, 23), QTime(0, 0));
        m_repository->shifts.clear();
        bloc->add(LoadScheduledWork{m_anna, second, weekEndOf(second)});
        QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
        m_repository->script.release();
        // Gives the late answer time to run to its end. Without this the checks below would pass
        // before it had a chance to do harm.
        runUntilIdle();
        QCOMPARE(bloc->state().start, second);
        QVERIFY(bloc->state().scheduledWork.isEmpty());
    }

    void editRequestsAndWrites()
    {
        auto bloc = makeBloc();
        bloc->add(LoadScheduledWork{m_admin, std::nullopt, std::nullopt});
        QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
        // Same id as the loaded shift but a different remote flag, so the request shows which of
        // the two copies the bloc handed on.
        ScheduledWork stale = m_repository->shifts.first();
        stale.remote = true;
        bloc->add(EditScheduledWork{stale, std::nullopt});
        // std::get_if returns null both for a missing event and for one of another kind, so the
        // check below covers both. The pointer leads into the event held by the state and is not
        // used after ConsumeUiEvent clears it.
        const auto *request = std::get_if<ShowEditScheduledWorkDialog>(bloc->state().uiEvent.get());
        QVERIFY(request);
        QVERIFY(!request->scheduledWork->remote); // the loaded record, not the handed one
        bloc->add(ConsumeUiEvent{});
        QVERIFY(!bloc->state().uiEvent);

        m_repository->script.calls.clear();
        ScheduledWork fresh = stale;
        // An empty id marks a new shift, so saving it creates a record instead of updating s1.
        fresh.scheduledWorkId.clear();
        bloc->add(SaveScheduledWork{fresh, m_admin});
        // More than two calls means the write and at least two reads have been made, so taking the
        // first two below is valid. Their order matters: a reload before the write would show the
        // old week.
        QTRY_VERIFY(m_repository->script.calls.size() > 2);
        QCOMPARE(m_repository->script.calls.mid(0, 2),
                 (QStringList{QStringLiteral("createScheduledWork"),
                              QStringLiteral("queryScheduledWork 2026-03-16T00:00:00")}));
        QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);

        // No reply is passed with this delete, so the failure goes into the state as an error with
        // the exception's text.
        m_repository->script.failWith(QStringLiteral("deleteVacation"), std::runtime_error("kaputt"));
        bloc->add(DeleteVacation{m_repository->vacations.first(), m_admin});
        QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::error);
        QCOMPARE(bloc->state().message, QStringLiteral("kaputt"));
        QCOMPARE(bloc->state().scheduledWork.size(), 2); // the lists stay
    }

    // Each kind of plan entry reaches its own repository call: a stored entry is updated, a new one
    // created; and the absence editor, like the shift editor, opens with the loaded copy.
    void entryWritesReachTheirRepositoryCalls()
    {
        auto bloc = makeBloc();
        bloc->add(LoadScheduledWork{m_admin, std::nullopt, std::nullopt});
        QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
        const ScheduledWork shift = m_repository->shifts.first();
        const Vacation absence = m_repository->vacations.first();
        ScheduledWork newShift = shift;
        newShift.scheduledWorkId.clear();
        Vacation newAbsence = absence;
        newAbsence.vacationId.clear();
        using Write = std::variant<SaveScheduledWork, DeleteScheduledWork, SaveVacation, DeleteVacation>;
        // The variant lets events of four types share one table. Shift and absence differ from
        // their new versions in the id alone, which decides between update and create.
        const std::pair<Write, QString> cases[] = {
            {SaveScheduledWork{shift, m_admin}, QStringLiteral("updateScheduledWork s1")},
            {SaveScheduledWork{newShift, m_admin}, QStringLiteral("createScheduledWork")},
            {DeleteScheduledWork{shift, m_admin}, QStringLiteral("deleteScheduledWork s1")},
            {SaveVacation{absence, m_admin}, QStringLiteral("updateVacation v1")},
            {SaveVacation{newAbsence, m_admin}, QStringLiteral("createVacation")},
            {DeleteVacation{absence, m_admin}, QStringLiteral("deleteVacation v1")},
        };
        const QString reload = QStringLiteral("queryScheduledWork 2026-03-16T00:00:00");
        for (const auto &[write, call] : cases) {
            m_repository->script.calls.clear();
            // std::visit hands add() the concrete event type, not the variant.
            std::visit([&bloc](const auto &event) { bloc->add(event); }, write);
            // Waiting for the reload keeps a late query of this case from landing in the call list
            // of the next one, which is cleared at the top of the loop.
            QTRY_VERIFY(m_repository->script.calls.contains(reload));
            QCOMPARE(m_repository->script.calls.first(), call);
            QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
        }

        // Differs from the loaded v1 in its type, so sickLeave in the request shows that the
        // loaded copy was taken.
        Vacation stale = absence;
        stale.vacationType = VacationType::other;
        bloc->add(EditVacation{stale});
        const auto *request = std::get_if<ShowEditVacationDialog>(bloc->state().uiEvent.get());
        QVERIFY(request && request->vacation);
        QCOMPARE(request->vacation->vacationType, VacationType::sickLeave);
    }

    // An editor that waits on its write hears how it ended: none after a success (and the week reloads),
    // the failure's text (the plan stays as it is, without an error state of its own), or "Abgebrochen"
    // when the page closes while the write is under way.
    void aWaitingEditorHearsHowItsWriteEnded()
    {
        auto bloc = makeBloc();
        bloc->add(LoadScheduledWork{m_admin, std::nullopt, std::nullopt});
        QTRY_COMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
        const ScheduledWork shift = m_repository->shifts.first();
        // Collects each reply in order, so the size shows how often the editor was answered and
        // not just what it heard last.
        QList<std::optional<QString>> replies;
        const WriteReply reply = [&replies](std::optional<QString> text) {
            replies << text;
        };
        const QString reload = QStringLiteral("queryScheduledWork 2026-03-16T00:00:00");

        m_repository->script.calls.clear();
        bloc->add(SaveScheduledWork{shift, m_admin, reply});
        QTRY_COMPARE(replies.size(), 1);
        QCOMPARE(replies.last(), std::nullopt);
        QTRY_VERIFY(m_repository->script.calls.contains(reload));

        m_repository->script.failWith(QStringLiteral("deleteScheduledWork"), std::runtime_error("kaputt"));
        bloc->add(DeleteScheduledWork{shift, m_admin, reply});
        QTRY_COMPARE(replies.size(), 2);
        QCOMPARE(replies.last(), QStringLiteral("kaputt"));
        // An error state might follow the reply, so the loop is drained before the state is
        // checked.
        runUntilIdle();
        QCOMPARE(bloc->state().status, ScheduledWorkStatus::loaded);
        QCOMPARE(bloc->state().message, std::nullopt);

        m_repository->script.stall(QStringLiteral("deleteVacation"));
        m_repository->script.calls.clear();
        bloc->add(DeleteVacation{m_repository->vacations.first(), m_admin, reply});
        // The page must close after the write has reached the repository; closing earlier would
        // not test a write under way.
        QTRY_COMPARE(m_repository->script.waitingCount(), 1);
        bloc->close();
        m_repository->script.release();
        QTRY_COMPARE(replies.size(), 3);
        QCOMPARE(replies.last(), QStringLiteral("Abgebrochen"));
        // The released write now ends on a closed bloc. It must neither answer a second time nor
        // start a reload.
        runUntilIdle();
        QCOMPARE(replies.size(), 3);
        QCOMPARE(m_repository->script.calls, QStringList{QStringLiteral("deleteVacation v1")}); // no reload
    }

private:
    // Shared with the bloc, so a test can change records and script while the bloc is using them.
    std::shared_ptr<FakeScheduledWorkRepository> m_repository;
    User m_admin;
    User m_anna;
    User m_bert;
    QList<User> m_workers;
};

// A class with Q_OBJECT in a .cpp file needs its moc output included after the class, which is
// what the line below does.
MORVANTIS_GUILESS_TEST(ScheduledWorkBlocTest)
#include "scheduled_work_bloc_test.moc"
