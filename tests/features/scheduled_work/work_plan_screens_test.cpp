/*
 * Drives the scheduled work editors, the worker panel and the week view as a user would, and
 * checks what they show and what reaches the repository. Before each test `init` builds a fresh
 * fake repository, a bloc on top of it, and scripted dialog and picker services around one fixed
 * time. A click or a `save` goes through the widget to the bloc, from there to the fake
 * repository, and comes back as a state change or a signal. Much of this is asynchronous, so
 * results are awaited with the QTRY macros, while checks that nothing happened first let the event
 * loop run dry.
 */
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "fake_scheduled_work_repository.h"
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "features/scheduled_work/blocs/work_times_bloc.h"
#include "features/scheduled_work/dialogs/edit_scheduled_work_dialog.h"
#include "features/scheduled_work/dialogs/edit_tracked_time_dialog.h"
#include "features/scheduled_work/dialogs/edit_vacation_dialog.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"
#include "features/scheduled_work/screens/available_workers_panel.h"
#include "features/scheduled_work/screens/scheduled_work_time_grid.h"
#include "features/scheduled_work/screens/scheduled_work_view.h"
#include "support/await.h"
#include "support/run_until_idle.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"
#include "support/wheel_turn.h"

using namespace scheduled_work;

using namespace ScheduledWorkEvent;

namespace {

// A Wednesday afternoon. The shown week is therefore Monday 16 to Sunday 22 March, with days on
// both sides of the current one, and the expected dates below are all counted from here.
const QDateTime screensNow(QDate(2026, 3, 18), QTime(15, 0));

// Gives a marker text for a missing label, so a renamed or absent label fails the comparison with
// readable output instead of crashing on a null pointer.
QString screensLabel(QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

// `count` workers, each with a shift of eight hours on every working day of the shown week, starting
// between 7 and 11 as a busy shop plans them; the names of varied length.
QList<ScheduledWork> screensCrowdedWeek(int count)
{
    static const QStringList firsts{QStringLiteral("Maximilian"), QStringLiteral("Ida"), QStringLiteral("Jörg"),
                                    QStringLiteral("Anna-Lena"), QStringLiteral("Ole")};
    static const QStringList lasts{QStringLiteral("Schneider-Hohenstein"), QStringLiteral("Ast"),
                                   QStringLiteral("Öztürk"), QStringLiteral("Wagner")};
    QList<ScheduledWork> shifts;
    for (int worker = 0; worker < count; ++worker) {
        // Five first names and four last names repeat as a pair after 20 workers, so in a week of
        // 54 several workers share a full name. Only the address built from the number tells them
        // apart.
        const User user = scheduledWorkUser(QStringLiteral("w%1@x.de").arg(worker), firsts[worker % firsts.size()],
                                            lasts[worker % lasts.size()]);
        for (int day = 0; day < 5; ++day) {
            ScheduledWorkData shift;
            shift.scheduledWorkId = QStringLiteral("s%1-%2").arg(worker).arg(day);
            shift.userEmail = user.email;
            shift.user = user;
            // Shifts the start by worker and by day, so that neighbours overlap without being
            // equal. Worker 3 on Tuesday (day 1) gets 7 + 4 % 5 = 11 and works 11:00 to 19:00;
            // worker 40 on Wednesday (day 2) gets 7 + 42 % 5 = 9.
            shift.startTime = QDateTime(QDate(2026, 3, 16).addDays(day), QTime(7 + (worker + day) % 5, 0));
            shift.endTime = shift.startTime.addSecs(8 * 3600);
            // Workers 3, 10, 17 and so on work remotely, which gives some tiles one more line to
            // fit in.
            shift.remote = worker % 7 == 3;
            shifts.append(ScheduledWork(shift));
        }
    }
    return shifts;
}

// What a tile of `width` shows of `name`: bold, elided at its right.
QString screensShownName(const QWidget *grid, const QString &name, qreal width)
{
    QFont bold = grid->font();
    bold.setBold(true);
    return QFontMetricsF(bold).elidedText(name, Qt::ElideRight, width - 9);
}

} // namespace

// Each slot runs on its own fixture from `init`, so shifts, scripted failures and queued answers
// set in one test do not reach the next. Views and dialogs are locals of the slots, because they
// hold on to the bloc that `cleanup` destroys.
class WorkPlanScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each slot, and for a data-driven slot before each row. The bloc
    // gets its workers, a map without entries and its clock as functions, which keeps it free of
    // any server and of the real time.
    void init()
    {
        m_repository = std::make_shared<FakeScheduledWorkRepository>();
        m_admin =
            scheduledWorkUser(QStringLiteral("chef@x.de"), QStringLiteral("Chef"), QStringLiteral("Zander"), true);
        m_anna = scheduledWorkUser(QStringLiteral("anna@x.de"), QStringLiteral("Anna"), QStringLiteral("Ast"));
        const QList<User> workers{m_admin, m_anna};
        m_bloc = std::make_unique<ScheduledWorkBloc>(
            m_repository, [workers]() -> QCoro::Task<QList<User>> { co_return workers; },
            []() -> QCoro::Task<std::map<int, QString>> { co_return std::map<int, QString>{}; },
            [] { return screensNow; });
        m_bloc->add(LoadScheduledWorkWorkers{});
        // The workers arrive asynchronously. Without this wait a test could build its dialog while
        // the bloc still has none, and the typed search for a name would find nothing.
        QTRY_COMPARE(m_bloc->state().workers.size(), 2);
        m_services.dialogs = std::make_shared<ScriptedDialogService>();
        m_services.pickers = std::make_shared<ScriptedDateTimePickers>();
        m_services.clock = [] {
            return screensNow;
        };
        m_services.user = m_admin;
    }

    // Runs after the slot has returned, when its views and dialogs are already gone, so nothing is
    // left that still refers to the bloc.
    void cleanup() { m_bloc.reset(); }

    // Walks one dialog through a chain of picks, each starting from the range the previous one
    // left, so the order of the steps matters. A new shift opened on a slot at 10:00 first gets
    // eight hours.
    void shiftTimes()
    {
        EditScheduledWorkDialog dialog(
            *m_bloc, m_services,
            ShowEditScheduledWorkDialog{std::nullopt, QDateTime(QDate(2026, 3, 17), QTime(10, 0))});
        QCOMPARE(dialog.startTime(), QDateTime(QDate(2026, 3, 17), QTime(10, 0)));
        QCOMPARE(dialog.endTime(), QDateTime(QDate(2026, 3, 17), QTime(18, 0)));
        // A start past the end drags the end along to one hour after it: 19:00 lies after 18:00,
        // so the end becomes 20:00. Going back to 8:00 would leave that end standing, which is why
        // the end is then picked as well.
        dialog.pickStartTime(QTime(19, 0));
        QCOMPARE(dialog.endTime(), QDateTime(QDate(2026, 3, 17), QTime(20, 0)));
        dialog.pickStartTime(QTime(8, 0));
        dialog.pickEndTime(QTime(16, 0));
        // Picking a day moves both ends and keeps the hours, so 8:00 to 16:00 lands unchanged on
        // the 19th.
        dialog.pickDate(QDate(2026, 3, 19));
        QCOMPARE(dialog.startTime(), QDateTime(QDate(2026, 3, 19), QTime(8, 0)));
        QCOMPARE(dialog.endTime(), QDateTime(QDate(2026, 3, 19), QTime(16, 0)));
        // An end before the start is the next morning: a night shift.
        dialog.pickStartTime(QTime(22, 0));
        dialog.pickEndTime(QTime(6, 0));
        QCOMPARE(dialog.endTime(), QDateTime(QDate(2026, 3, 20), QTime(6, 0)));
        // `isVisibleTo` asks whether the note would show if the dialog did. The dialog is never
        // shown here, so `isVisible` would be false in any case.
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("endNoteLabel"))->isVisibleTo(&dialog));
    }

    // Goes through three saves of one dialog: refused for lack of a worker, failed in the
    // repository, and stored. Only the last may ask to be closed, since closing earlier would lose
    // what the user typed.
    void aShiftNeedsAWorkerAndClosesOnlyWhenStored()
    {
        EditScheduledWorkDialog dialog(*m_bloc, m_services, ShowEditScheduledWorkDialog{});
        QSignalSpy closed(&dialog, &EditScheduledWorkDialog::closeRequested);
        dialog.save();
        QCOMPARE(dialog.workerPicker()->field()->errorText(),
                 QStringLiteral("Es muss ein Mitarbeiter ausgewählt werden"));
        // The missing worker is caught in the editor itself, before anything is sent to the
        // repository.
        QVERIFY(m_repository->script.calls.isEmpty());

        dialog.workerPicker()->choose(m_anna);
        m_repository->script.failWith(QStringLiteral("createScheduledWork"), std::runtime_error("belegt"));
        dialog.save();
        QTRY_VERIFY(m_repository->script.calls.contains(QStringLiteral("createScheduledWork")));
        // That the call was made does not mean its failure has been handled yet. Letting the loop
        // run until idle gives a wrong close request time to arrive, otherwise the count of 0
        // would prove little.
        runUntilIdle();
        QCOMPARE(closed.count(), 0); // the failure keeps the editor and its values
        QVERIFY(!dialog.window()->findChildren<FlushBar *>().isEmpty());
        QVERIFY(!dialog.window()->findChildren<FlushBar *>().last()->isHidden());
        QVERIFY(dialog.workerPicker()->worker().has_value());
        m_repository->script.succeed(QStringLiteral("createScheduledWork"));
        dialog.save();
        QTRY_COMPARE(closed.count(), 1);
        QCOMPARE(m_repository->shifts.last().userEmail, m_anna.email);
    }

    // The typed text is in capitals and matches the last name only, so the search has to ignore
    // case and look beyond the start of the full name. Chef Zander does not contain it, which
    // leaves Anna Ast as the first suggestion.
    void aWorkerIsChosenByTypingPartOfTheName()
    {
        EditScheduledWorkDialog dialog(*m_bloc, m_services, ShowEditScheduledWorkDialog{});
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        auto *line = dialog.workerPicker()->field()->findChild<QLineEdit *>();
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("AST"));
        QTRY_VERIFY(
            !dialog.workerPicker()->field()->findChildren<QLabel *>(QStringLiteral("suggestionText")).isEmpty());
        QCOMPARE(
            dialog.workerPicker()->field()->findChildren<QLabel *>(QStringLiteral("suggestionText")).first()->text(),
            QStringLiteral("Anna Ast"));
        QTest::keyClick(line, Qt::Key_Return);
        QTRY_COMPARE(dialog.workerPicker()->worker(), m_anna);
        QCOMPARE(line->text(), QStringLiteral("Anna Ast"));
        // Any edit after the choice has to drop the worker. Otherwise the field could read "Anna
        // As" while the dialog still saved Anna Ast.
        QTest::keyClick(line, Qt::Key_Backspace);
        QCOMPARE(dialog.workerPicker()->worker(), std::nullopt);
    }

    // An all-day absence is stored with an exclusive end, the midnight after its last day, but
    // shown with the last day itself. The stored end of 30 March 0:00 therefore reads 29.03.2026,
    // and `absence` has to turn it back into the 30th without losing or gaining a day.
    void absenceDays()
    {
        VacationData data;
        data.vacationId = QStringLiteral("v1");
        data.userEmail = m_anna.email;
        data.user = m_anna;
        data.startTime = QDateTime(QDate(2026, 3, 27), QTime(0, 0));
        data.endTime = QDateTime(QDate(2026, 3, 30), QTime(0, 0));
        EditVacationDialog dialog(*m_bloc, m_services, Vacation(data));
        QVERIFY(dialog.findChild<QCheckBox *>(QStringLiteral("allDayCheckBox"))->isChecked());
        QCOMPARE(screensLabel(&dialog, "startDayLabel"), QStringLiteral("27.03.2026"));
        QCOMPARE(screensLabel(&dialog, "endDayLabel"), QStringLiteral("29.03.2026"));
        QCOMPARE(dialog.absence()->endTime, QDateTime(QDate(2026, 3, 30), QTime(0, 0)));
        QVERIFY(dialog.absence()->isAllDay());

        EditVacationDialog fresh(*m_bloc, m_services, std::nullopt);
        QCOMPARE(fresh.type(), VacationType::vacation);
        QCOMPARE(fresh.absence(), std::nullopt); // no worker yet
        fresh.workerPicker()->choose(m_anna);
        // The start stays on the current day, the 18th. The picked last day, the 20th, is
        // included, so the stored end is the 21st at 0:00.
        fresh.pickEndDay(QDate(2026, 3, 20));
        QCOMPARE(fresh.absence()->startTime, QDateTime(QDate(2026, 3, 18), QTime(0, 0)));
        QCOMPARE(fresh.absence()->endTime, QDateTime(QDate(2026, 3, 21), QTime(0, 0)));
        // Leaving all-day mode sets 09:00 to 17:00 and pulls the end back to the start day: the
        // three days picked before shrink to the 18th alone.
        fresh.setAllDay(false);
        QCOMPARE(screensLabel(&fresh, "startLabel"), QStringLiteral("09:00"));
        QCOMPARE(screensLabel(&fresh, "endLabel"), QStringLiteral("17:00"));
        QCOMPARE(fresh.absence()->endTime, QDateTime(QDate(2026, 3, 18), QTime(17, 0)));
        // The same rule as for shifts: 18:00 lies past the end of 17:00, so the end moves to one
        // hour after the new start.
        fresh.pickStartTime(QTime(18, 0));
        QCOMPARE(fresh.absence()->endTime, QDateTime(QDate(2026, 3, 18), QTime(19, 0)));
        // A note of nothing but blanks counts as no note, so the absence carries no description
        // instead of three spaces.
        fresh.findChild<CustomTextField *>(QStringLiteral("noteField"))->setText(QStringLiteral("   "));
        QCOMPARE(fresh.absence()->description, std::nullopt);
    }

    // Covers the editor in its two modes, a new time for a worker set beforehand and a stored time
    // that is still running. A new one has nothing to delete, so the delete button must not exist
    // at all.
    void trackedTimeEditor()
    {
        WorkTimesBloc workTimes(m_repository, true, {}, {m_anna}, [] { return screensNow; });
        EditTrackedTimeDialog fresh(workTimes, m_services, std::nullopt, m_anna, std::nullopt);
        QCOMPARE(fresh.findChild<CustomTextField *>(QStringLiteral("workerField"))->text(), QStringLiteral("Anna Ast"));
        QVERIFY(!fresh.findChild<QWidget *>(QStringLiteral("deleteButton")));
        // A new entry made at 15:00 is proposed for the day before, because the current day is
        // taken only from 16:30 on.
        QCOMPARE(fresh.form().date, QDate(2026, 3, 17));
        QVERIFY(fresh.canSave());
        auto *line = fresh.findChild<CustomTextField *>(QStringLiteral("workerField"))->findChild<QLineEdit *>();
        line->setFocus();
        // Editing the name drops the chosen worker, which blocks saving and puts the reason into
        // the status text.
        QTest::keyClick(line, Qt::Key_Backspace);
        QTRY_VERIFY(!fresh.canSave());
        QCOMPARE(fresh.statusText(), QStringLiteral("Bitte wählen Sie einen Mitarbeiter aus."));

        TrackedTime running =
            scheduledWorkTracked(QStringLiteral("t1"), m_anna.email, QDateTime(QDate(2026, 3, 18), QTime(7, 30)),
                                 std::nullopt, TrackedTimeStatus::ongoing);
        // With no end stored the end shows as still running and its button is locked, yet the rest
        // can be saved. The update goes out under the id t1 and no end has to be entered for it.
        EditTrackedTimeDialog open(workTimes, m_services, running, std::nullopt, std::nullopt);
        QCOMPARE(screensLabel(&open, "endLabel"), QStringLiteral("läuft noch"));
        QVERIFY(!open.findChild<QToolButton *>(QStringLiteral("endButton"))->isEnabled());
        QVERIFY(open.statusText().startsWith(QStringLiteral("Arbeitszeit bisher")));
        QSignalSpy finished(&open, &EditTrackedTimeDialog::finished);
        open.save();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(m_repository->script.calls.first(), QStringLiteral("updateTrackedTime t1"));
    }

    void trackedTimeDeleteAsksFirst()
    {
        WorkTimesBloc workTimes(m_repository, false, {}, {}, [] { return screensNow; });
        TrackedTime done =
            scheduledWorkTracked(QStringLiteral("t2"), m_anna.email, QDateTime(QDate(2026, 3, 16), QTime(7, 30)),
                                 QDateTime(QDate(2026, 3, 16), QTime(16, 5)));
        // The downcast holds because `init` puts a `ScriptedDialogService` into the services. The
        // test needs the concrete type to queue answers and to read the recorded requests.
        auto dialogs = std::static_pointer_cast<ScriptedDialogService>(m_services.dialogs);
        EditTrackedTimeDialog dialog(workTimes, m_services, done, std::nullopt, std::nullopt);
        // No answer is queued, and the scripted service then refuses. The question must have been
        // asked once with the full day and hours in it, and the repository must stay untouched.
        await(dialog.remove());
        QCOMPARE(dialogs->deleteRequests.size(), 1);
        QCOMPARE(dialogs->deleteRequests.first().customMessage,
                 QStringLiteral("Die Arbeitszeit vom Mo, 16.03. (07:30 – 16:05) wird gelöscht. Diese Aktion kann "
                                "nicht mehr rückgängig gemacht werden!"));
        QVERIFY(m_repository->script.calls.isEmpty()); // refused
        dialogs->deleteAnswers.enqueue(true);
        QSignalSpy finished(&dialog, &EditTrackedTimeDialog::finished);
        await(dialog.remove());
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(m_repository->script.calls.first(), QStringLiteral("deleteTrackedTime t2"));
    }

    // The open hours are the target less the earlier balance, the hours worked and the hours still
    // planned. With 12.5 worked that is 40 - 2 - 12.5 - 8 = 17.5. The shift on Thursday lies
    // wholly after the current time, so its eight hours all count as planned.
    void panelLines()
    {
        User worker = m_anna;
        WorkContract contract;
        contract.userEmail = worker.email;
        contract.hoursPerWeek = 40;
        worker.workContracts = {contract};
        // Captures by reference, so a change to `worker` between two calls shows up in the next
        // panel. The shift and the overview row are tied to the worker by address alone; the shift
        // carries no user.
        const auto panelFor = [&](double worked) {
            TrackedTimeOverviewEntry row;
            row.userEmail = worker.email;
            row.summary.trackedHours = worked;
            row.summary.periodTargetHours = 40;
            row.summary.balanceBeforeHours = 2;
            ScheduledWorkData shift;
            shift.userEmail = worker.email;
            shift.startTime = QDateTime(QDate(2026, 3, 19), QTime(8, 0));
            shift.endTime = QDateTime(QDate(2026, 3, 19), QTime(16, 0));
            return std::make_unique<AvailableWorkersPanel>(
                QList<User>{worker}, QList<ScheduledWork>{ScheduledWork(shift)},
                std::map<QString, TrackedTimeOverviewEntry>{{worker.email, row}}, std::map<int, QString>{},
                QDateTime(QDate(2026, 3, 22), QTime(23, 59, 59, 999)), screensNow);
        };
        QCOMPARE(panelFor(12.5)->itemTexts(),
                 QStringList{QStringLiteral("Anna Ast\nWoche: 12,5 h gearbeitet · 8 h geplant · Soll 40 h\n"
                                            "Saldo 0 h · noch einplanen: 17,5 h\nÜberstunden erlaubt")});
        // 45 + 8 + 2 is 55, which is 15 over the target of 40. With 30 worked the sum is exactly
        // 40, the border case that counts as reached and not as over.
        QVERIFY(panelFor(45)->itemTexts().first().contains(QStringLiteral("+15 h über Soll")));
        QVERIFY(panelFor(30)->itemTexts().first().contains(QStringLiteral("Soll erreicht")));
        worker.workContracts.first().endDate = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
        QVERIFY(panelFor(30)->itemTexts().first().endsWith(QStringLiteral("Kein aktiver Vertrag")));
    }

    // A user without admin rights gets the view and its navigation but none of the planning
    // buttons. Only the user in the copied services differs from the admin tests; the bloc and its
    // data are the same.
    void aWorkerOnlyLooks()
    {
        ScheduledWorkServices services = m_services;
        services.user = m_anna;
        ScheduledWorkView view(*m_bloc, services);
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("dayViewButton")));
        QVERIFY(view.findChild<QWidget *>(QStringLiteral("reloadButton")));
        for (const char *name : {"displayButton", "workersButton", "approvalsButton", "workTimesButton",
                                 "planVacationButton", "planShiftButton"})
            QVERIFY2(!view.findChild<QWidget *>(QString::fromLatin1(name)), name);
        m_bloc->add(LoadScheduledWork{m_anna, std::nullopt, std::nullopt});
        QTRY_COMPARE(m_bloc->state().status, ScheduledWorkStatus::loaded);
        view.resize(1200, 1000);
        view.show();
        QTest::mouseClick(view.grid(), Qt::LeftButton, {}, view.grid()->slotPoint(QDate(2026, 3, 17), 10).toPoint());
        // Without this the checks below would run before a wrongly triggered editor request had a
        // chance to appear.
        runUntilIdle();
        QVERIFY(!m_bloc->state().uiEvent);
        QVERIFY(m_repository->script.calls.filter(QStringLiteral("create")).isEmpty());
    }

    // A click on a free slot has to end in the dialog service being asked for the shift editor,
    // and a click on the next arrow in a new week being loaded.
    void anAdminPlansFromASlotAndPagesTheWeek()
    {
        ScheduledWorkView view(*m_bloc, m_services);
        m_bloc->add(LoadScheduledWork{m_admin, std::nullopt, std::nullopt});
        QTRY_COMPARE(m_bloc->state().status, ScheduledWorkStatus::loaded);
        view.resize(1200, 1000);
        view.show();
        QTRY_VERIFY(view.grid()->isVisible());
        auto dialogs = std::static_pointer_cast<ScriptedDialogService>(m_services.dialogs);
        QTest::mouseClick(view.grid(), Qt::LeftButton, {}, view.grid()->slotPoint(QDate(2026, 3, 17), 10).toPoint());
        QTRY_COMPARE(dialogs->shownDialogs, QStringList{QStringLiteral("scheduledWorkDialog")});
        QTest::mouseClick(view.grid(), Qt::LeftButton, {}, view.grid()->nextRect().center().toPoint());
        // The start of the range is awaited before the status. The status is still `loaded` from
        // the first week at the time of the click, so waiting for it alone could pass too early.
        QTRY_COMPARE(m_bloc->state().start, QDateTime(QDate(2026, 3, 23), QTime(0, 0)));
        QTRY_COMPARE(m_bloc->state().status, ScheduledWorkStatus::loaded);
        QCOMPARE(view.grid()->headerText(), QStringLiteral("23.03.2026 - 29.03.2026"));
    }

    // A week of many workers on the same hours at the width the page has beside the side bar of a
    // 1280, 1024 and 800 pixel window: every shift shows its worker's name (at least its first letters)
    // and its hours, no tile covers another, the calendar scrolls downwards only, and the header's
    // buttons are all shown whole, folding below the title where the row lacks the room. A small
    // shop's overlaps stay side by side on the hour grid.
    void aCrowdedWeekShowsEveryShiftReadably_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("workers");
        QTest::addColumn<bool>("listed");
        QTest::newRow("54 workers, 1280 window") << 1040 << 54 << true;
        QTest::newRow("54 workers, 1024 window") << 784 << 54 << true;
        QTest::newRow("54 workers, 800 window") << 560 << 54 << true;
        QTest::newRow("2 workers, 1280 window") << 1040 << 2 << false;
        QTest::newRow("2 workers, 1024 window") << 784 << 2 << true;
    }
    void aCrowdedWeekShowsEveryShiftReadably()
    {
        QFETCH(int, width);
        QFETCH(int, workers);
        QFETCH(bool, listed);
        // The shifts have to be in place before the load request, because the bloc reads them from
        // the repository then.
        m_repository->shifts = screensCrowdedWeek(workers);
        ScheduledWorkView view(*m_bloc, m_services);
        m_bloc->add(LoadScheduledWork{m_admin, std::nullopt, std::nullopt});
        QTRY_COMPARE(m_bloc->state().status, ScheduledWorkStatus::loaded);
        // Checked before the resize, because a page whose content asks for more than this width
        // could not be shown whole in it.
        QVERIFY2(view.minimumSizeHint().width() <= width, qPrintable(QString::number(view.minimumSizeHint().width())));
        view.resize(width, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        ScheduledWorkTimeGrid *grid = view.grid();
        QTRY_VERIFY(grid->isVisible());

        const qreal lineHeight = QFontMetricsF(grid->font()).height();
        QList<QRectF> tiles;
        QList<QDateTime> starts;
        for (int index = 0; index < grid->entries().size(); ++index) {
            // The grid also holds entries that are not shifts. They are skipped, but `index` still
            // counts them, since `entryRect` goes by the position in `entries`.
            const auto *shift = std::get_if<ScheduledWork>(&grid->entries()[index].payload);
            if (!shift)
                continue;
            const QRectF rect = grid->entryRect(index);
            const QString name = shift->user->firstName + u' ' + shift->user->lastName;
            const QString shown = screensShownName(grid, name, rect.width());
            // Two lines are the least a tile needs, one for the name and one for the hours. An
            // elided text of four characters is three letters and the ellipsis.
            QVERIFY2(rect.height() >= 2 * lineHeight && (shown == name || shown.size() >= 4),
                     qPrintable(
                         QStringLiteral("%1 in %2×%3: %4").arg(name).arg(rect.width()).arg(rect.height()).arg(shown)));
            QVERIFY(grid->rect().contains(rect.toAlignedRect()));
            // A list shows the hours whole, on two lines where one is too narrow for them.
            if (grid->listed()) {
                const QString hours = shift->startTime.toString(QStringLiteral("HH:mm")) + QStringLiteral(" - ") +
                                      shift->endTime.toString(QStringLiteral("HH:mm"));
                const bool wraps = QFontMetricsF(grid->font()).horizontalAdvance(hours) > rect.width() - 9;
                // One line for the name, one or two for the hours, one more for remote work. A
                // remote shift in a narrow column thus needs 1 + 2 + 1 = 4 lines.
                const int lines = 1 + (wraps ? 2 : 1) + (shift->remote ? 1 : 0);
                QVERIFY2(rect.height() >= lines * lineHeight, qPrintable(name + u' ' + hours));
            }
            // Comparing with the tiles gathered so far covers every pair once. Tiles that merely
            // share an edge do not intersect.
            for (const QRectF &other : std::as_const(tiles))
                QVERIFY2(!other.intersects(rect), qPrintable(name));
            tiles.append(rect);
            starts.append(shift->startTime);
        }
        // Guards the loop above, which would also pass if shifts were missing from the grid: 54
        // workers have to give 270 tiles.
        QCOMPARE(tiles.size(), workers * 5);
        // A day's list reads from the earliest start down.
        for (qsizetype a = 0; a < tiles.size() && listed; ++a) {
            for (qsizetype b = 0; b < tiles.size(); ++b) {
                if (tiles[a].left() == tiles[b].left() && tiles[a].top() < tiles[b].top())
                    QVERIFY(starts[a] <= starts[b]);
            }
        }
        auto *scroll = view.findChild<QScrollArea *>(QStringLiteral("calendarScrollArea"));
        QVERIFY(scroll);
        QTRY_COMPARE(scroll->horizontalScrollBar()->maximum(), 0);

        // The header: every button whole inside the page, none over the title or another.
        auto *title = view.findChild<QLabel *>(QStringLiteral("titleLabel"));
        QVERIFY(title);
        // Takes the size the title's text asks for, not the size the layout gave the label. A
        // label stretched across the row would otherwise seem to lie under the buttons.
        QList<QRect> shownButtons{QRect(title->mapTo(&view, QPoint(0, 0)), title->sizeHint())};
        const QList<QAbstractButton *> buttons =
            view.findChild<QWidget *>(QStringLiteral("headerButtons"))->findChildren<QAbstractButton *>();
        QCOMPARE(buttons.size(), 8);
        for (QAbstractButton *button : buttons) {
            const QRect place(button->mapTo(&view, QPoint(0, 0)), button->size());
            // A button squeezed below its size hint would still be visible and inside the page,
            // but cut off, hence the check of the width.
            QVERIFY2(button->isVisible() && view.rect().contains(place) &&
                         button->width() >= button->sizeHint().width(),
                     qPrintable(button->objectName()));
            for (const QRect &other : std::as_const(shownButtons))
                QVERIFY2(!other.intersects(place), qPrintable(button->objectName()));
            shownButtons.append(place);
        }
        QCOMPARE(grid->listed(), listed);
    }

    // In the list, a tap on a tile edits its shift, and one on the free space under a day plans a shift on
    // that day.
    void aListedWeekTakesItsTaps()
    {
        m_repository->shifts = screensCrowdedWeek(54);
        // Heard before the page takes the request in.
        QList<ShowEditScheduledWorkDialog> asked;
        // Qt calls slots in the order they were connected, so this has to stay above the
        // construction of the view. `std::get_if` accepts a null pointer, so states without a
        // request need no check of their own.
        connect(m_bloc.get(), &BlocBase::stateChanged, this, [&] {
            if (const auto *request = std::get_if<ShowEditScheduledWorkDialog>(m_bloc->state().uiEvent.get()))
                asked.append(*request);
        });
        ScheduledWorkView view(*m_bloc, m_services);
        m_bloc->add(LoadScheduledWork{m_admin, std::nullopt, std::nullopt});
        QTRY_COMPARE(m_bloc->state().status, ScheduledWorkStatus::loaded);
        view.resize(784, 700);
        view.show();
        ScheduledWorkTimeGrid *grid = view.grid();
        QTRY_VERIFY(grid->isVisible() && grid->listed());
        int index = -1;
        for (int i = 0; i < grid->entries().size() && index < 0; ++i) {
            const auto *shift = std::get_if<ScheduledWork>(&grid->entries()[i].payload);
            // Worker 40 on Wednesday. With 54 tiles stacked under one day it lies well below the
            // first screen.
            if (shift && shift->scheduledWorkId == QStringLiteral("s40-2"))
                index = i;
        }
        QVERIFY(index >= 0);
        // Far down the list: the wheel brings it in.
        auto *scroll = view.findChild<QScrollArea *>(QStringLiteral("calendarScrollArea"));
        const QPoint tile = grid->entryRect(index).center().toPoint();
        // The position is mapped anew on each turn, because the grid moves inside the viewport.
        // The limit of 40 turns ends the loop if the wheel does nothing, and the check after it
        // then fails.
        for (int turn = 0; turn < 40 && !scroll->viewport()->rect().contains(grid->mapTo(scroll->viewport(), tile));
             ++turn)
            turnWheelOver(scroll->viewport(), -1);
        QVERIFY(scroll->viewport()->rect().contains(grid->mapTo(scroll->viewport(), tile)));
        QTest::mouseClick(grid, Qt::LeftButton, {}, tile);
        QTRY_COMPARE(asked.size(), 1);
        QCOMPARE(asked[0].scheduledWork->scheduledWorkId, QStringLiteral("s40-2"));
        // Saturday has no shifts: its column is free all the way down.
        const QPoint saturday(grid->slotPoint(QDate(2026, 3, 21), 9).toPoint().x(), tile.y());
        QTest::mouseClick(grid, Qt::LeftButton, {}, saturday);
        QTRY_COMPARE(asked.size(), 2);
        // A request without a shift means a new one, and its day has to come from the column that
        // was tapped.
        QVERIFY(!asked[1].scheduledWork);
        QCOMPARE(asked[1].date->date(), QDate(2026, 3, 21));
    }

private:
    // Shared with the bloc, so shifts set here are what the bloc loads, and the calls it makes are
    // recorded here. `script` also makes a named call fail or succeed.
    std::shared_ptr<FakeScheduledWorkRepository> m_repository;
    std::unique_ptr<ScheduledWorkBloc> m_bloc;
    ScheduledWorkServices m_services;
    User m_admin;
    User m_anna;
};

// The generated moc source is included below because the class with `Q_OBJECT` is declared in this
// source file and not in a header.
MORVANTIS_TEST(WorkPlanScreensTest)
#include "work_plan_screens_test.moc"
