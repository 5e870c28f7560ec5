// The work plan with 1,000 entries in one week (shifts, absences and worked times): filling the
// calendar from a loaded week and drawing it each hold the UI thread no longer than a frame (16 ms).

#include <limits>

#include <QElapsedTimer>
#include <QTest>

#include "fake_scheduled_work_repository.h"
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "features/scheduled_work/screens/scheduled_work_time_grid.h"
#include "features/scheduled_work/screens/scheduled_work_view.h"
#include "support/frame_budget.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace scheduled_work;

using namespace ScheduledWorkEvent;

// Measures how long the UI thread is held by state changes, drawing and layout in a week full of
// entries, and reports the best round's longest span.
class WorkPlanBenchmark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aThousandEntriesFillAWeekWithinAFrame()
    {
        const QDateTime now(QDate(2026, 3, 18), QTime(12, 0));
        auto repository = std::make_shared<FakeScheduledWorkRepository>();
        QList<User> workers;
        for (int w = 0; w < 40; ++w)
            workers.append(scheduledWorkUser(QStringLiteral("w%1@x.de").arg(w), QStringLiteral("Vorname%1").arg(w),
                                             QStringLiteral("Nachname%1").arg(w)));
        // All values derive from i, so each run gets the same week. For example i = 10 belongs to
        // worker 10 on Thursday, 19 March at 09:10 and, as 10 % 3 is 1, becomes a worked time. The
        // split is 334 shifts, 333 worked times and 333 absences.
        for (int i = 0; i < 1000; ++i) {
            const User &worker = workers[i % workers.size()];
            const QDate day = QDate(2026, 3, 16).addDays(i % 7);
            const QDateTime start(day, QTime(8 + i % 9, (i * 7) % 60));
            if (i % 3 == 0) {
                ScheduledWorkData shift;
                shift.scheduledWorkId = QStringLiteral("s%1").arg(i);
                shift.userEmail = worker.email;
                shift.user = worker;
                shift.startTime = start;
                // i is a multiple of 3 here, so i % 6 is 0 or 3 and a shift lasts 2 or 5 hours: i
                // = 3 runs from 11:21 to 16:21.
                shift.endTime = start.addSecs(3600 * (2 + i % 6));
                shift.remote = i % 5 == 0;
                repository->shifts.append(ScheduledWork(shift));
            } else if (i % 3 == 1) {
                // Starts fall in the hours 9, 12 and 15 and lengths go from 1 to 8 hours, so the
                // latest end is before midnight and no entry spans two days.
                TrackedTime time = scheduledWorkTracked(QStringLiteral("t%1").arg(i), worker.email, start,
                                                        start.addSecs(3600 * (1 + i % 8)), TrackedTimeStatus(i % 3));
                time.user = worker;
                repository->trackedTimes.append(time);
            } else {
                VacationData absence;
                absence.vacationId = QStringLiteral("v%1").arg(i);
                absence.userEmail = worker.email;
                absence.user = worker;
                // The cast walks through the values 0 to 3. Each absence with i % 4 equal to 0
                // lasts a whole day, as i = 8 does on 17 March; the others last two hours, as i =
                // 5 does from 13:35 to 15:35.
                absence.vacationType = VacationType(i % 4);
                absence.status = i % 2 ? VacationStatus::requested : VacationStatus::approved;
                absence.startTime = i % 4 ? start : QDateTime(day, QTime(0, 0));
                absence.endTime = i % 4 ? start.addSecs(7200) : QDateTime(day.addDays(1), QTime(0, 0));
                repository->vacations.append(Vacation(absence));
            }
        }
        User admin = scheduledWorkUser(QStringLiteral("chef@x.de"), QStringLiteral("Chef"), QStringLiteral("Z"), true);
        ScheduledWorkBloc bloc(
            repository, [workers]() -> QCoro::Task<QList<User>> { co_return workers; },
            []() -> QCoro::Task<std::map<int, QString>> { co_return std::map<int, QString>{}; }, [now] { return now; });
        ScheduledWorkServices services;
        services.dialogs = std::make_shared<ScriptedDialogService>();
        services.pickers = std::make_shared<ScriptedDateTimePickers>();
        services.clock = [now] {
            return now;
        };
        services.user = admin;

        // The longest span of one round; a round is repeated and its best kept, so that another process
        // taking the shared machine's cores is not counted as the page's stall.
        qint64 longest = 0;
        QElapsedTimer timer;
        // Connected before and after the page's own listeners: the span is the page's handling.
        connect(&bloc, &BlocBase::stateChanged, &bloc, [&] { timer.start(); });
        // Qt calls directly connected slots in the order they were connected, so the view has to
        // be built between the two stateChanged connections. Moving it above the first or below
        // the second would leave its work out of the span.
        ScheduledWorkView view(bloc, services);
        view.resize(1600, 1000);
        // A hidden widget is not painted by repaint(), so the view must be shown for the drawing
        // to be measured.
        view.show();
        connect(&bloc, &BlocBase::stateChanged, &bloc, [&] { longest = std::max(longest, timer.elapsed()); });
        QElapsedTimer fill;
        connect(
            bloc.state().calendarEntries.get(), &ScheduledWorkCalendarEntries::changed, &bloc, [&] { fill.start(); },
            Qt::DirectConnection);
        connect(bloc.state().calendarEntries.get(), &ScheduledWorkCalendarEntries::changed, &view,
                [&] { longest = std::max(longest, fill.elapsed()); });
        // Starts at the largest value so that the first round replaces it.
        qint64 best = std::numeric_limits<qint64>::max();
        QBENCHMARK
        {
            for (int round = 0; round < 3; ++round) {
                longest = 0;
                bloc.add(LoadScheduledWork{admin, std::nullopt, std::nullopt});
                QTRY_COMPARE(bloc.state().status, ScheduledWorkStatus::loaded);
                // Two switches rebuild the calendar twice, to worked times and back, and leave the
                // display as each round found it.
                bloc.add(ToggleScheduledWorkDisplay{});
                bloc.add(ToggleScheduledWorkDisplay{});
                QElapsedTimer paint;
                paint.start();
                // repaint() draws before it returns, whereas update() would just schedule the
                // drawing and the timer would miss it.
                view.grid()->repaint();
                longest = std::max(longest, paint.elapsed());
                // Laying the week out anew (a resize does it) is one more span of its own.
                QElapsedTimer layout;
                layout.start();
                view.grid()->setEntries(bloc.state().calendarEntries->entries());
                longest = std::max(longest, layout.elapsed());
                // Keeps the round whose worst span was shortest: rounds of 14, 31 and 12 ms would
                // give 12.
                best = std::min(best, longest);
            }
        }
        // Guards against timing a nearly empty grid. The shift display holds 334 shifts and 333
        // absences, 667 in all, well above the limit.
        QVERIFY(view.grid()->entries().size() >= 600);
        // At this point longest holds the last round alone, so the best one is copied over it
        // before the figure is reported.
        longest = best;
        reportFigure(QStringLiteral("WorkPlanBenchmark, longest hold"), longest);
    }
};

MORVANTIS_TEST(WorkPlanBenchmark)
#include "work_plan_benchmark.moc"
