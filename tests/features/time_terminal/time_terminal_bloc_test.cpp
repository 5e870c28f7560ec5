#include <QTemporaryDir>
#include <QTest>

#include "api_repository/api_error.h"
#include "core/local_cache.h"
#include "fake_time_terminal_repository.h"
#include "features/time_terminal/blocs/time_terminal_bloc.h"
#include "support/fakes/fake_branch_repository.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace time_terminal;

namespace {

const QDateTime terminalBlocNow(QDate(2026, 3, 18), QTime(9, 41));

} // namespace

class TimeTerminalBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_dir.isValid());
        setPreferenceStorePath(m_dir.filePath(QStringLiteral("prefs%1.ini").arg(++m_round)));
        m_branches = std::make_shared<FakeBranchRepository>();
        m_terminal = std::make_shared<FakeTimeTerminalRepository>();
        m_terminal->status.hasExitPin = true;
        m_terminal->status.employees = {
            terminalEmployee(QStringLiteral("anna@x.de"), QStringLiteral("Anna"), QStringLiteral("Ast"),
                             TerminalEmployeeState::working),
            terminalEmployee(QStringLiteral("bert@x.de"), QStringLiteral("Bert"), QStringLiteral("Bux"))};
    }

    void cleanup() { setPreferenceStorePath(QString()); }

    void branchChoiceAtStart_data()
    {
        QTest::addColumn<int>("branchCount");
        QTest::addColumn<std::optional<int>>("stored");
        QTest::addColumn<TimeTerminalStatus>("status");
        QTest::addColumn<std::optional<int>>("branch");
        QTest::addColumn<std::optional<int>>("filter");
        QTest::newRow("no branch") << 0 << std::optional<int>() << TimeTerminalStatus::loaded << std::optional<int>()
                                   << std::optional<int>();
        QTest::newRow("one branch, no filter")
            << 1 << std::optional<int>() << TimeTerminalStatus::loaded << std::optional<int>(1) << std::optional<int>();
        QTest::newRow("two, nothing stored") << 2 << std::optional<int>() << TimeTerminalStatus::selectBranch
                                             << std::optional<int>() << std::optional<int>();
        QTest::newRow("two, stored -1 shows all") << 2 << std::optional<int>(-1) << TimeTerminalStatus::loaded
                                                  << std::optional<int>() << std::optional<int>();
        QTest::newRow("two, stored 2") << 2 << std::optional<int>(2) << TimeTerminalStatus::loaded
                                       << std::optional<int>(2) << std::optional<int>(2);
        QTest::newRow("two, deleted branch") << 2 << std::optional<int>(9) << TimeTerminalStatus::selectBranch
                                             << std::optional<int>() << std::optional<int>();
    }

    void branchChoiceAtStart()
    {
        QFETCH(int, branchCount);
        QFETCH(std::optional<int>, stored);
        QFETCH(TimeTerminalStatus, status);
        QFETCH(std::optional<int>, branch);
        QFETCH(std::optional<int>, filter);
        for (int number = branchCount; number >= 1; --number)
            m_branches->branches.append(fakeBranch(number, QStringLiteral("Filiale %1").arg(number)));
        if (stored)
            writeStoredInteger(terminalBranchPreferenceKey, *stored);
        TimeTerminalBloc bloc(m_branches, m_terminal, [] { return terminalBlocNow; });
        bloc.add(LoadTimeTerminal{});
        QTRY_COMPARE(bloc.state().status, status);
        QCOMPARE(bloc.state().branch ? std::optional<int>(bloc.state().branch->branchNumber) : std::nullopt, branch);
        QCOMPARE(m_branches->counts, QList<std::optional<int>>{std::nullopt});
        if (status == TimeTerminalStatus::loaded) {
            QCOMPARE(m_terminal->statusFilters, QList<std::optional<int>>{filter});
            QCOMPARE(bloc.state().lastUpdate, terminalBlocNow);
            QCOMPARE(bloc.state().presentCount(), 1);
        } else {
            QVERIFY(m_terminal->statusFilters.isEmpty());
        }
        if (branchCount >= 2)
            QCOMPARE(bloc.state().branches.first().branchNumber, 1); // ascending
    }

    void choosingABranchStoresItBeforeLoading()
    {
        m_branches->branches = {fakeBranch(1, QStringLiteral("Mitte")), fakeBranch(2, QStringLiteral("Nord"))};
        TimeTerminalBloc bloc(m_branches, m_terminal, [] { return terminalBlocNow; });
        bloc.add(LoadTimeTerminal{});
        QTRY_COMPARE(bloc.state().status, TimeTerminalStatus::selectBranch);
        StateRecorder<TimeTerminalBloc> recorder(bloc);
        bloc.add(SelectTimeTerminalBranch{m_branches->branches[1]});
        QCOMPARE(readStoredInteger(terminalBranchPreferenceKey), 2);
        QCOMPARE(recorder.states.first().status, TimeTerminalStatus::loading);
        QVERIFY(recorder.states.first().employees.isEmpty());
        QTRY_COMPARE(bloc.state().status, TimeTerminalStatus::loaded);
        QCOMPARE(m_terminal->statusFilters.last(), std::optional<int>(2));

        bloc.add(ChangeTimeTerminalBranch{});
        QCOMPARE(bloc.state().status, TimeTerminalStatus::selectBranch);
        QCOMPARE(bloc.state().branch->branchNumber, 2);
        bloc.add(SelectTimeTerminalBranch{std::nullopt});
        QCOMPARE(readStoredInteger(terminalBranchPreferenceKey), -1);
        QTRY_COMPARE(bloc.state().status, TimeTerminalStatus::loaded);
        QCOMPARE(m_terminal->statusFilters.last(), std::nullopt);
    }

    void changeBranchNeedsTwoBranches()
    {
        m_branches->branches = {fakeBranch(1, QStringLiteral("Mitte"))};
        TimeTerminalBloc bloc(m_branches, m_terminal);
        bloc.add(LoadTimeTerminal{});
        QTRY_COMPARE(bloc.state().status, TimeTerminalStatus::loaded);
        const TimeTerminalState before = bloc.state();
        bloc.add(ChangeTimeTerminalBranch{});
        QCOMPARE(bloc.state(), before);
    }

    void aFailedRefreshKeepsTheListWhileLoaded()
    {
        TimeTerminalBloc bloc(m_branches, m_terminal, [] { return terminalBlocNow; });
        bloc.add(LoadTimeTerminal{});
        QTRY_COMPARE(bloc.state().status, TimeTerminalStatus::loaded);
        m_terminal->script.failWith(QStringLiteral("getStatus"), NoResponseError(QStringLiteral("down")));
        bloc.add(RefreshTimeTerminalStatus{});
        QTRY_VERIFY(bloc.state().refreshFailed);
        QCOMPARE(bloc.state().status, TimeTerminalStatus::loaded);
        QCOMPARE(bloc.state().employees.size(), 2);
        m_terminal->script.succeed(QStringLiteral("getStatus"));
        bloc.add(RefreshTimeTerminalStatus{});
        QTRY_VERIFY(!bloc.state().refreshFailed);
    }

    void aFailedLoadIsAnErrorThatARefreshCanEnd()
    {
        m_terminal->script.failWith(QStringLiteral("getStatus"), NoResponseError(QStringLiteral("down")));
        TimeTerminalBloc bloc(m_branches, m_terminal);
        bloc.add(LoadTimeTerminal{});
        QTRY_COMPARE(bloc.state().status, TimeTerminalStatus::error);
        QCOMPARE(bloc.state().message, QStringLiteral("Das Stempel-Terminal konnte nicht geladen werden."));
        bloc.add(RefreshTimeTerminalStatus{});
        runUntilIdle();
        QCOMPARE(bloc.state().status, TimeTerminalStatus::error);
        m_terminal->script.succeed(QStringLiteral("getStatus"));
        bloc.add(RefreshTimeTerminalStatus{});
        QTRY_COMPARE(bloc.state().status, TimeTerminalStatus::loaded);
        QCOMPARE(bloc.state().message, std::nullopt);
    }

    void aStampReplacesTheEmployeeInPlaceAndRefreshesOnce()
    {
        TimeTerminalBloc bloc(m_branches, m_terminal);
        bloc.add(LoadTimeTerminal{});
        QTRY_COMPARE(bloc.state().status, TimeTerminalStatus::loaded);
        const int before = m_terminal->statusFilters.size();
        TerminalEmployee bert = bloc.state().employees[1];
        bert.state = TerminalEmployeeState::working;
        bloc.add(TimeTerminalEmployeeStamped{bert});
        QCOMPARE(bloc.state().employees[1], bert);
        QCOMPARE(bloc.state().employees[0].email, QStringLiteral("anna@x.de"));
        QTRY_COMPARE(m_terminal->statusFilters.size(), before + 1);
        runUntilIdle();
        QCOMPARE(m_terminal->statusFilters.size(), before + 1);
    }

    void anExitPinSetIsKnownAtOnce()
    {
        m_terminal->status.hasExitPin = false;
        TimeTerminalBloc bloc(m_branches, m_terminal);
        bloc.add(LoadTimeTerminal{});
        QTRY_COMPARE(bloc.state().status, TimeTerminalStatus::loaded);
        QVERIFY(!bloc.state().hasExitPin);
        bloc.add(TimeTerminalExitPinSet{});
        QVERIFY(bloc.state().hasExitPin);
    }

private:
    QTemporaryDir m_dir;
    int m_round = 0;
    std::shared_ptr<FakeBranchRepository> m_branches;
    std::shared_ptr<FakeTimeTerminalRepository> m_terminal;
};

MORVANTIS_GUILESS_TEST(TimeTerminalBlocTest)
#include "time_terminal_bloc_test.moc"
