#include <QTest>

#include "api_repository/api_error.h"
#include "fake_scheduled_work_repository.h"
#include "features/scheduled_work/blocs/approvals_bloc.h"
#include "support/fakes/fake_branch_repository.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace scheduled_work;

namespace {

Vacation approvalsVacation(const QString &id, const QDateTime &start)
{
    VacationData data;
    data.vacationId = id;
    data.userEmail = QStringLiteral("anna@x.de");
    data.startTime = start;
    data.endTime = start.addDays(1);
    data.status = VacationStatus::requested;
    return Vacation(data);
}

} // namespace

class ApprovalsBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_repository = std::make_shared<FakeScheduledWorkRepository>();
        m_branches = std::make_shared<FakeBranchRepository>();
        m_branches->branches = {fakeBranch(1, QStringLiteral("Mitte")), fakeBranch(2, QStringLiteral("Nord"))};
        m_repository->vacations = {approvalsVacation(QStringLiteral("v2"), QDateTime(QDate(2026, 3, 9), QTime(0, 0))),
                                   approvalsVacation(QStringLiteral("v1"), QDateTime(QDate(2026, 3, 2), QTime(0, 0)))};
        m_repository->trackedTimes = {scheduledWorkTracked(
            QStringLiteral("t1"), QStringLiteral("anna@x.de"), QDateTime(QDate(2026, 3, 3), QTime(8, 0)),
            QDateTime(QDate(2026, 3, 3), QTime(16, 0)), TrackedTimeStatus::pending)};
    }

    void loadSortsBothListsAndNamesBranchesOnlyWhenNeeded()
    {
        ApprovalsBloc bloc(m_branches, m_repository);
        StateRecorder<ApprovalsBloc> recorder(bloc);
        bloc.add(LoadApprovals{});
        QTRY_COMPARE(bloc.state().status, ApprovalsStatus::loaded);
        QCOMPARE(recorder.states.first().status, ApprovalsStatus::loading);
        QCOMPARE(bloc.state().vacations.first().vacationId, QStringLiteral("v1"));
        QCOMPARE(bloc.state().openCount(), 3);
        QVERIFY(m_branches->counts.isEmpty()); // no tracked time names a branch

        m_repository->trackedTimes.first().startBranchNumber = 2;
        bloc.add(LoadApprovals{});
        QTRY_COMPARE(bloc.state().branchNames.size(), size_t(2));
        QCOMPARE(m_branches->counts, QList<std::optional<int>>{std::nullopt}); // every branch at once
        QCOMPARE(bloc.state().branchNames.at(2), QStringLiteral("Nord"));

        // A failing branch query keeps the names already known and does not fail the load.
        m_branches->script.failWith(QStringLiteral("queryBranchs"), NoResponseError(QStringLiteral("down")));
        bloc.add(LoadApprovals{});
        QTRY_COMPARE(bloc.state().status, ApprovalsStatus::loaded);
        QCOMPARE(bloc.state().branchNames.size(), size_t(2));
    }

    void aFailedLoadKeepsTheListsAndTellsWhy()
    {
        ApprovalsBloc bloc(m_branches, m_repository);
        bloc.add(LoadApprovals{});
        QTRY_COMPARE(bloc.state().status, ApprovalsStatus::loaded);
        m_repository->script.failWith(QStringLiteral("queryTrackedTimes"), NotFoundError(QString()));
        bloc.add(LoadApprovals{});
        QTRY_COMPARE(bloc.state().status, ApprovalsStatus::error);
        QCOMPARE(bloc.state().message,
                 QStringLiteral("Der Eintrag wurde nicht gefunden. Möglicherweise wurde er bereits gelöscht."));
        QCOMPARE(bloc.state().openCount(), 3);
    }

    void approvingTheLastAbsenceRaisesTheReviewCount()
    {
        m_repository->vacations = {m_repository->vacations.first()};
        ApprovalsBloc bloc(m_branches, m_repository);
        bloc.add(LoadApprovals{});
        QTRY_COMPARE(bloc.state().status, ApprovalsStatus::loaded);
        bloc.add(ReviewVacationRequest{bloc.state().vacations.first(), true});
        QVERIFY(bloc.state().vacations.isEmpty()); // at once
        QTRY_COMPARE(bloc.state().vacationReviewCount, 1);
        QVERIFY(m_repository->script.calls.contains(QStringLiteral("reviewVacation v2 approved")));

        bloc.add(ReviewTrackedTimeEntry{bloc.state().trackedTimes.first(), false});
        QVERIFY(bloc.state().trackedTimes.isEmpty());
        QTRY_VERIFY(m_repository->script.calls.contains(QStringLiteral("reviewTrackedTime t1 rejected")));
        runUntilIdle();
        QCOMPARE(bloc.state().vacationReviewCount, 1);
    }

    void aConflictPutsTheItemBackInStartOrderOnce()
    {
        const QString expected = QStringLiteral("Der Antrag kann nicht bearbeitet werden, da er sich mit einem "
                                                "anderen Eintrag überschneidet oder bereits bearbeitet wurde.");
        ApprovalsBloc bloc(m_branches, m_repository);
        bloc.add(LoadApprovals{});
        QTRY_COMPARE(bloc.state().status, ApprovalsStatus::loaded);
        m_repository->script.failWith(QStringLiteral("reviewVacation"), ConflictError(QStringLiteral("taken")));
        StateRecorder<ApprovalsBloc> recorder(bloc);
        bloc.add(ReviewVacationRequest{bloc.state().vacations.first(), true});
        QTRY_COMPARE(bloc.state().vacations.size(), 2);
        QCOMPARE(bloc.state().vacations.first().vacationId, QStringLiteral("v1"));
        QCOMPARE(bloc.state().actionError, expected);
        QCOMPARE(bloc.state().vacationReviewCount, 0);
        int shown = 0;
        for (const ApprovalsState &state : recorder.states)
            shown += state.actionError ? 1 : 0;
        QCOMPARE(shown, 1);
        bloc.add(ReviewTrackedTimeEntry{bloc.state().trackedTimes.first(), true});
        QCOMPARE(bloc.state().actionError, std::nullopt);
    }

    void errorTexts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("other api error with text") << 0 << QStringLiteral("kaputt");
        QTest::newRow("api error without text") << 1 << QStringLiteral("NoResponseError(code: 500): ");
        QTest::newRow("plain exception") << 2 << QStringLiteral("boom");
    }

    void errorTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        if (kind == 0)
            QCOMPARE(approvalsErrorMessage(NoResponseError(QStringLiteral("kaputt"))), expected);
        else if (kind == 1)
            QCOMPARE(approvalsErrorMessage(NoResponseError(QString())), expected);
        else
            QCOMPARE(approvalsErrorMessage(std::runtime_error("boom")), expected);
    }

private:
    std::shared_ptr<FakeScheduledWorkRepository> m_repository;
    std::shared_ptr<FakeBranchRepository> m_branches;
};

MORVANTIS_GUILESS_TEST(ApprovalsBlocTest)
#include "approvals_bloc_test.moc"
