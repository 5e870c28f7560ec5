#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "fake_scheduled_work_repository.h"
#include "features/scheduled_work/blocs/approvals_bloc.h"
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "features/scheduled_work/blocs/work_times_bloc.h"
#include "features/scheduled_work/dialogs/approvals_dialog.h"
#include "features/scheduled_work/dialogs/work_times_dialog.h"
#include "support/fakes/fake_branch_repository.h"
#include "support/run_until_idle.h"
#include "support/scripted_date_time_pickers.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace scheduled_work;

using namespace ScheduledWorkEvent;

namespace {

const QDateTime approvalsScreensNow(QDate(2026, 3, 18), QTime(15, 0));

QStringList approvalsTexts(QWidget *root, const QString &name)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>(name))
        texts << label->text();
    return texts;
}

void approvalsGrab(QWidget *widget, const QString &name)
{
    const QString dir = qEnvironmentVariable("MORVANTIS_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    widget->resize(700, 700);
    widget->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class ApprovalsScreensTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_repository = std::make_shared<FakeScheduledWorkRepository>();
        m_branches = std::make_shared<FakeBranchRepository>();
        m_branches->branches = {fakeBranch(1, QStringLiteral("Mitte"))};
        m_anna = scheduledWorkUser(QStringLiteral("anna@x.de"), QStringLiteral("Anna"), QStringLiteral("Ast"));
        VacationData vacation;
        vacation.vacationId = QStringLiteral("v1");
        vacation.userEmail = m_anna.email;
        vacation.user = m_anna;
        vacation.startTime = QDateTime(QDate(2026, 3, 23), QTime(0, 0));
        vacation.endTime = QDateTime(QDate(2026, 3, 28), QTime(0, 0));
        vacation.status = VacationStatus::requested;
        m_repository->vacations = {Vacation(vacation)};
        TrackedTime pending =
            scheduledWorkTracked(QStringLiteral("t1"), m_anna.email, QDateTime(QDate(2026, 3, 16), QTime(8, 0)),
                                 QDateTime(QDate(2026, 3, 16), QTime(16, 30)), TrackedTimeStatus::pending);
        pending.verificationMethodStart = VerificationMethod::terminal;
        pending.verificationMethodEnd = VerificationMethod::gps;
        pending.startBranchNumber = 1;
        pending.endBranchNumber = 1;
        pending.pauseMinutes = 30;
        TrackedTime running =
            scheduledWorkTracked(QStringLiteral("t2"), m_anna.email, QDateTime(QDate(2026, 3, 18), QTime(7, 30)),
                                 std::nullopt, TrackedTimeStatus::ongoing);
        m_repository->trackedTimes = {pending, running};
        m_dialogs = std::make_shared<ScriptedDialogService>();
        m_services.dialogs = m_dialogs;
        m_services.pickers = std::make_shared<ScriptedDateTimePickers>();
        m_services.clock = [] {
            return approvalsScreensNow;
        };
        const QList<User> workers{m_anna};
        m_plan = std::make_unique<ScheduledWorkBloc>(
            m_repository, [workers]() -> QCoro::Task<QList<User>> { co_return workers; },
            []() -> QCoro::Task<std::map<int, QString>> { co_return std::map<int, QString>{}; },
            [] { return approvalsScreensNow; });
    }

    void cleanup() { m_plan.reset(); }

    void approvingTheLastAbsenceLeavesTheEmptyText()
    {
        ApprovalsBloc bloc(m_branches, m_repository);
        ApprovalsDialog dialog(bloc);
        QVERIFY(dialog.findChild<QWidget *>(QStringLiteral("approvalsBusyIndicator")));
        bloc.add(LoadApprovals{});
        QTRY_COMPARE(bloc.state().status, ApprovalsStatus::loaded);
        QTRY_COMPARE(dialog.findChild<QPushButton *>(QStringLiteral("vacationsTabButton"))->text(),
                     QStringLiteral("Abwesenheiten (1)"));
        QCOMPARE(dialog.findChild<QPushButton *>(QStringLiteral("trackedTimesTabButton"))->text(),
                 QStringLiteral("Arbeitszeiten (2)"));
        QCOMPARE(approvalsTexts(&dialog, QStringLiteral("periodLabel")),
                 QStringList{QStringLiteral("23.03.2026 - 27.03.2026")});
        QCOMPARE(approvalsTexts(&dialog, QStringLiteral("dayCountLabel")),
                 QStringList{QStringLiteral("5 Arbeitstage")});
        approvalsGrab(&dialog, QStringLiteral("approvals_absences"));
        QTest::mouseClick(dialog.findChild<ContainerIconButton *>(QStringLiteral("approveButton")), Qt::LeftButton);
        QTRY_COMPARE(bloc.state().vacationReviewCount, 1);
        QTRY_COMPARE(approvalsTexts(&dialog, QStringLiteral("messageLabel")),
                     QStringList{QStringLiteral("Keine offenen Abwesenheitsanträge.")});
    }

    void aTrackedTimeCardNamesBothMethodsWithTheBranch()
    {
        m_repository->trackedTimes.first().status = TrackedTimeStatus::pending;
        m_repository->trackedTimes.removeLast();
        ApprovalsBloc bloc(m_branches, m_repository);
        ApprovalsDialog dialog(bloc);
        bloc.add(LoadApprovals{});
        QTRY_COMPARE(bloc.state().status, ApprovalsStatus::loaded);
        QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("trackedTimesTabButton")), Qt::LeftButton);
        QTRY_COMPARE(approvalsTexts(&dialog, QStringLiteral("itemLabel")),
                     (QStringList{QStringLiteral("Pause 30 Min."), QStringLiteral("Terminal · Mitte"),
                                  QStringLiteral("GPS · Mitte")}));
        QCOMPARE(approvalsTexts(&dialog, QStringLiteral("spanLabel")),
                 QStringList{QStringLiteral("08:00 - 16:30 · 8:00 Std.")});
        approvalsGrab(&dialog, QStringLiteral("approvals_times"));
    }

    void workTimesShowTheMonthAndDeleteOnlyWhenConfirmed()
    {
        m_repository->summaries[m_anna.email].balanceHours = -0.05;
        m_repository->summaries[m_anna.email].pendingHours = 0.04;
        m_plan->add(LoadScheduledWorkWorkers{});
        QTRY_COMPARE(m_plan->state().workers.size(), 1);
        ApprovalsBloc approvals(m_branches, m_repository);
        WorkTimesDialog dialog(*m_plan, &approvals, m_services);
        QTRY_COMPARE(dialog.workTimes().state().status, WorkTimesStatus::loaded);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("monthLabel"))->text(), QStringLiteral("März 2026"));
        QVERIFY(!dialog.findChild<QToolButton *>(QStringLiteral("nextMonthButton"))->isEnabled());
        QWidget *balance = dialog.findChild<QWidget *>(QStringLiteral("balanceTile"));
        QCOMPARE(balance->findChild<QLabel *>(QStringLiteral("valueLabel"))->text(), QStringLiteral("\u22120,1 h"));
        QWidget *pending = dialog.findChild<QWidget *>(QStringLiteral("pendingTile"));
        QCOMPARE(pending->findChild<QLabel *>(QStringLiteral("valueLabel"))->text(), QStringLiteral("0 h"));
        QCOMPARE(approvalsTexts(&dialog, QStringLiteral("spanLabel")).first(), QStringLiteral("seit 07:30 · läuft"));
        approvalsGrab(&dialog, QStringLiteral("work_times"));

        m_dialogs->deleteAnswers.enqueue(false);
        QTest::mouseClick(dialog.findChildren<ContainerIconButton *>(QStringLiteral("deleteWorkTimeButton")).first(),
                          Qt::LeftButton);
        QTRY_COMPARE(m_dialogs->deleteRequests.size(), 1);
        runUntilIdle();
        QVERIFY(!m_repository->script.calls.join(QLatin1Char(',')).contains(QStringLiteral("deleteTrackedTime")));
        m_dialogs->deleteAnswers.enqueue(true);
        QTest::mouseClick(dialog.findChildren<ContainerIconButton *>(QStringLiteral("deleteWorkTimeButton")).first(),
                          Qt::LeftButton);
        QTRY_VERIFY(m_repository->script.calls.contains(QStringLiteral("deleteTrackedTime t2")));
        QTRY_COMPARE(dialog.workTimes().state().changeCount, 1);
        QTRY_VERIFY(m_repository->script.calls.contains(QStringLiteral("queryVacations"))); // approvals refreshed

        QTest::mouseClick(dialog.findChild<QToolButton *>(QStringLiteral("previousMonthButton")), Qt::LeftButton);
        QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("monthLabel"))->text(), QStringLiteral("Februar 2026"));
        QVERIFY(dialog.findChild<QToolButton *>(QStringLiteral("nextMonthButton"))->isEnabled());
    }

private:
    std::shared_ptr<FakeScheduledWorkRepository> m_repository;
    std::shared_ptr<FakeBranchRepository> m_branches;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    std::unique_ptr<ScheduledWorkBloc> m_plan;
    ScheduledWorkServices m_services;
    User m_anna;
};

MORVANTIS_TEST(ApprovalsScreensTest)
#include "approvals_screens_test.moc"
