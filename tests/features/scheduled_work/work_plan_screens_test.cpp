#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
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

using namespace scheduled_work;

using namespace ScheduledWorkEvent;

namespace {

const QDateTime screensNow(QDate(2026, 3, 18), QTime(15, 0));

QString screensLabel(QWidget *root, const char *name)
{
    auto *label = root->findChild<QLabel *>(QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<none>");
}

} // namespace

class WorkPlanScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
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
        QTRY_COMPARE(m_bloc->state().workers.size(), 2);
        m_services.dialogs = std::make_shared<ScriptedDialogService>();
        m_services.pickers = std::make_shared<ScriptedDateTimePickers>();
        m_services.clock = [] {
            return screensNow;
        };
        m_services.user = m_admin;
    }

    void cleanup() { m_bloc.reset(); }

    void shiftTimes()
    {
        EditScheduledWorkDialog dialog(
            *m_bloc, m_services,
            ShowEditScheduledWorkDialog{std::nullopt, QDateTime(QDate(2026, 3, 17), QTime(10, 0))});
        QCOMPARE(dialog.startTime(), QDateTime(QDate(2026, 3, 17), QTime(10, 0)));
        QCOMPARE(dialog.endTime(), QDateTime(QDate(2026, 3, 17), QTime(18, 0)));
        dialog.pickStartTime(QTime(19, 0));
        QCOMPARE(dialog.endTime(), QDateTime(QDate(2026, 3, 17), QTime(20, 0)));
        dialog.pickStartTime(QTime(8, 0));
        dialog.pickEndTime(QTime(16, 0));
        dialog.pickDate(QDate(2026, 3, 19));
        QCOMPARE(dialog.startTime(), QDateTime(QDate(2026, 3, 19), QTime(8, 0)));
        QCOMPARE(dialog.endTime(), QDateTime(QDate(2026, 3, 19), QTime(16, 0)));
        // An end before the start is the next morning: a night shift.
        dialog.pickStartTime(QTime(22, 0));
        dialog.pickEndTime(QTime(6, 0));
        QCOMPARE(dialog.endTime(), QDateTime(QDate(2026, 3, 20), QTime(6, 0)));
        QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("endNoteLabel"))->isVisibleTo(&dialog));
    }

    void aShiftNeedsAWorkerAndClosesOnlyWhenStored()
    {
        EditScheduledWorkDialog dialog(*m_bloc, m_services, ShowEditScheduledWorkDialog{});
        QSignalSpy closed(&dialog, &EditScheduledWorkDialog::closeRequested);
        dialog.save();
        QCOMPARE(dialog.workerPicker()->field()->errorText(),
                 QStringLiteral("Es muss ein Mitarbeiter ausgewählt werden"));
        QVERIFY(m_repository->script.calls.isEmpty());

        dialog.workerPicker()->choose(m_anna);
        m_repository->script.failWith(QStringLiteral("createScheduledWork"), std::runtime_error("belegt"));
        dialog.save();
        QTRY_VERIFY(m_repository->script.calls.contains(QStringLiteral("createScheduledWork")));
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
        QTest::keyClick(line, Qt::Key_Backspace);
        QCOMPARE(dialog.workerPicker()->worker(), std::nullopt);
    }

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
        fresh.pickEndDay(QDate(2026, 3, 20));
        QCOMPARE(fresh.absence()->startTime, QDateTime(QDate(2026, 3, 18), QTime(0, 0)));
        QCOMPARE(fresh.absence()->endTime, QDateTime(QDate(2026, 3, 21), QTime(0, 0)));
        fresh.setAllDay(false);
        QCOMPARE(screensLabel(&fresh, "startLabel"), QStringLiteral("09:00"));
        QCOMPARE(screensLabel(&fresh, "endLabel"), QStringLiteral("17:00"));
        QCOMPARE(fresh.absence()->endTime, QDateTime(QDate(2026, 3, 18), QTime(17, 0)));
        fresh.pickStartTime(QTime(18, 0));
        QCOMPARE(fresh.absence()->endTime, QDateTime(QDate(2026, 3, 18), QTime(19, 0)));
        fresh.findChild<CustomTextField *>(QStringLiteral("noteField"))->setText(QStringLiteral("   "));
        QCOMPARE(fresh.absence()->description, std::nullopt);
    }

    void trackedTimeEditor()
    {
        WorkTimesBloc workTimes(m_repository, true, {}, {m_anna}, [] { return screensNow; });
        EditTrackedTimeDialog fresh(workTimes, m_services, std::nullopt, m_anna, std::nullopt);
        QCOMPARE(fresh.findChild<CustomTextField *>(QStringLiteral("workerField"))->text(), QStringLiteral("Anna Ast"));
        QVERIFY(!fresh.findChild<QWidget *>(QStringLiteral("deleteButton")));
        QCOMPARE(fresh.form().date, QDate(2026, 3, 17));
        QVERIFY(fresh.canSave());
        auto *line = fresh.findChild<CustomTextField *>(QStringLiteral("workerField"))->findChild<QLineEdit *>();
        line->setFocus();
        QTest::keyClick(line, Qt::Key_Backspace);
        QTRY_VERIFY(!fresh.canSave());
        QCOMPARE(fresh.statusText(), QStringLiteral("Bitte wählen Sie einen Mitarbeiter aus."));

        TrackedTime running =
            scheduledWorkTracked(QStringLiteral("t1"), m_anna.email, QDateTime(QDate(2026, 3, 18), QTime(7, 30)),
                                 std::nullopt, TrackedTimeStatus::ongoing);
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
        auto dialogs = std::static_pointer_cast<ScriptedDialogService>(m_services.dialogs);
        EditTrackedTimeDialog dialog(workTimes, m_services, done, std::nullopt, std::nullopt);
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

    void panelLines()
    {
        User worker = m_anna;
        WorkContract contract;
        contract.userEmail = worker.email;
        contract.hoursPerWeek = 40;
        worker.workContracts = {contract};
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
        QVERIFY(panelFor(45)->itemTexts().first().contains(QStringLiteral("+15 h über Soll")));
        QVERIFY(panelFor(30)->itemTexts().first().contains(QStringLiteral("Soll erreicht")));
        worker.workContracts.first().endDate = QDateTime(QDate(2030, 1, 1), QTime(0, 0));
        QVERIFY(panelFor(30)->itemTexts().first().endsWith(QStringLiteral("Kein aktiver Vertrag")));
    }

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
        runUntilIdle();
        QVERIFY(!m_bloc->state().uiEvent);
        QVERIFY(m_repository->script.calls.filter(QStringLiteral("create")).isEmpty());
    }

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
        QTRY_COMPARE(m_bloc->state().start, QDateTime(QDate(2026, 3, 23), QTime(0, 0)));
        QTRY_COMPARE(m_bloc->state().status, ScheduledWorkStatus::loaded);
        QCOMPARE(view.grid()->headerText(), QStringLiteral("23.03.2026 - 29.03.2026"));
    }

private:
    std::shared_ptr<FakeScheduledWorkRepository> m_repository;
    std::unique_ptr<ScheduledWorkBloc> m_bloc;
    ScheduledWorkServices m_services;
    User m_admin;
    User m_anna;
};

MORVANTIS_TEST(WorkPlanScreensTest)
#include "work_plan_screens_test.moc"
