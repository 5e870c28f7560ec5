/*
 * Drives WorkerBloc, which holds the paged list, and AddWorkerBloc, which holds the edited worker,
 * without any widgets. A test scripts the fake repositories, adds events to a bloc and polls its
 * state with QTRY, because the repository calls are coroutines that may finish in a later turn of
 * the event loop. The outcome is then read in two places: the bloc's state, and the record the
 * user fake keeps of what was sent. Where a status already has the awaited value from an earlier
 * event, the tests wait on another field instead.
 */
#include <QTest>

#include "api_repository/api_error.h"
#include "fake_worker_user_repository.h"
#include "features/workers/blocs/add_worker_bloc.h"
#include "features/workers/blocs/worker_bloc.h"
#include "support/fakes/fake_branch_repository.h"
#include "support/fakes/fake_catalogue_repositories.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace workers;

class WorkerBlocsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row, so no scripted failure or
    // sent value reaches the next one.
    void init()
    {
        m_users = std::make_shared<FakeWorkerUserRepository>();
        m_branches = std::make_shared<FakeBranchRepository>();
        m_statuses = std::make_shared<FakeStatusRepository>();
        // 30 workers are one page of 25 and a rest of 5, so the second page is a short one.
        for (int i = 1; i <= 30; ++i)
            m_users->users.append(
                workerRecord(QStringLiteral("w%1@x.de").arg(i), QStringLiteral("W%1").arg(i), QStringLiteral("Test")));
        // 27 is more than the default page of 25 as well, which shows whether the branches past a
        // first page are loaded.
        for (int i = 1; i <= 27; ++i)
            m_branches->branches.append(fakeBranch(i, QStringLiteral("Filiale %1").arg(i)));
        // The last value is the default for a worker without an entry of their own: on for
        // invoices, off for stock.
        m_users->catalog = {{QStringLiteral("invoices"), QStringLiteral("Rechnungen"), QString(), true},
                            {QStringLiteral("stock"), QStringLiteral("Lager"), QString(), false}};
        Status open;
        open.name = QStringLiteral("Offen");
        open.statusIndex = 0;
        Status done;
        done.name = QStringLiteral("Fertig");
        done.statusIndex = 1;
        m_statuses->statuses = {open, done};
    }

    void pagingReachesWorkersPastTheFirstPageAndEveryBranchLoads()
    {
        WorkerBloc bloc(m_branches, m_users);
        bloc.add(LoadBranchesWorker{});
        bloc.add(LoadWorker{});
        QTRY_COMPARE(bloc.state().status, WorkerStatus::loaded);
        // The branches come from a query of their own, so a loaded worker list does not yet mean
        // that they are there.
        QTRY_COMPARE(bloc.state().branches->size(), 27);
        QCOMPARE(bloc.state().data->size(), 25);
        // The total counts all workers, not the 25 on the page.
        QCOMPARE(bloc.state().totalDocumentCount, 30);
        bloc.add(LoadWorker{25});
        // Waits for the offset, since the status is still loaded from the first page and could
        // pass before the new one is in.
        QTRY_COMPARE(bloc.state().offset, 25);
        QCOMPARE(bloc.state().data->size(), 5);
        // Offset 25 skips w1 to w25, so the page begins with w26.
        QCOMPARE(bloc.state().data->first().email, QStringLiteral("w26@x.de"));
    }

    void aFailingBranchQueryStillShowsTheWorkers()
    {
        // The step's name has to be spelled as the branch fake spells it. Failing and stalling
        // together hold the error back until release, which fixes the order: workers first, then
        // the failure.
        m_branches->script.failWith(QStringLiteral("queryBranchs"), NoResponseError(QStringLiteral("down")));
        m_branches->script.stall(QStringLiteral("queryBranchs"));
        WorkerBloc bloc(m_branches, m_users);
        bloc.add(LoadBranchesWorker{});
        bloc.add(LoadWorker{});
        QTRY_COMPARE(bloc.state().status, WorkerStatus::loaded);
        m_branches->script.release();
        QTRY_COMPARE(bloc.state().status, WorkerStatus::error);
        QCOMPARE(bloc.state().message, QStringLiteral("Filialen konnten nicht geladen werden"));
        // The error changes status and message, but the page loaded before it has to stay.
        QCOMPARE(bloc.state().data->size(), 25);
    }

    void permissionsFollowTheCatalogue()
    {
        User worker = m_users->users.first();
        // One entry differs from the catalogue's default and one is unknown to the catalogue,
        // while invoices is missing altogether.
        worker.permissions = {{QStringLiteral("stock"), true}, {QStringLiteral("gone"), true}};
        AddWorkerBloc bloc(std::nullopt, m_branches, m_statuses, m_users, worker);
        bloc.add(LoadStatusUser{});
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::loaded);
        // Invoices takes the catalogue's default, stock keeps the worker's own value over the
        // default of off, and gone is dropped.
        const QMap<QString, bool> expected{{QStringLiteral("invoices"), true}, {QStringLiteral("stock"), true}};
        QCOMPARE(bloc.state().permissions, expected);

        // The second value is the password from the form, the third whether the permissions go
        // along.
        bloc.add(EditUser{worker, QString(), false});
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::saved);
        QVERIFY(!m_users->sentPermissions);            // a non-admin save sends none
        QCOMPARE(m_users->sentPassword, std::nullopt); // an empty password is not sent
        bloc.add(EditUser{worker, QStringLiteral("geheim123"), true});
        // The status is still saved from the first edit, so the wait is on the fake's record.
        // updateUser fills in password, permissions and user in one go before its step, so the two
        // checks below need no wait.
        QTRY_VERIFY(m_users->sentPermissions);
        QCOMPARE(m_users->sentPassword, QStringLiteral("geheim123"));
        // The worker handed in still carries gone; what is sent has the permissions merged in the
        // bloc.
        QCOMPARE(m_users->sentUser->permissions, expected);
    }

    void aForbiddenSaveExplainsTheMissingRight()
    {
        m_users->script.failWith(QStringLiteral("updateUser"), ForbiddenError(QStringLiteral("nur Admins")));
        AddWorkerBloc bloc(std::nullopt, m_branches, m_statuses, m_users, m_users->users.first());
        bloc.add(EditUser{m_users->users.first(), QString(), true});
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::error);
        // The sentence for the failed save is joined with the missing right, and the server's own
        // words follow in brackets.
        QCOMPARE(bloc.state().message,
                 QStringLiteral("Beim Speichern des Mitarbeiters ist ein Fehler aufgetreten: Ihnen "
                                "fehlt die Berechtigung dafür (nur Admins)."));
        QVERIFY(bloc.state().messageOverride);
        bloc.add(ToggleNotificationCategory{InternalNotificationType::kvaAccepted});
        // Compared without a wait, so the toggle has to take effect within add. It also clears the
        // flag that the failed save had set.
        QVERIFY(!bloc.state().messageOverride);
        QVERIFY(bloc.state().notificationCategoriesEnabled.value(InternalNotificationType::kvaAccepted));
    }

    void blockedStatusesSurviveAFailedStatusLoad()
    {
        User worker = m_users->users.first();
        // The worker brings a blocked status along, while the list of statuses to choose from will
        // fail to load.
        worker.blockedStatuses = {m_statuses->statuses.first()};
        m_statuses->script.failWith(QStringLiteral("queryStatus"), NoResponseError(QStringLiteral("down")));
        AddWorkerBloc bloc(std::nullopt, m_branches, m_statuses, m_users, worker);
        bloc.add(LoadStatusUser{});
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::error);
        // Saving after the failed load must not take the missing list for an empty choice, which
        // would unblock the status.
        bloc.add(EditUser{worker, QString(), true});
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::saved);
        QCOMPARE(m_users->sentUser->blockedStatuses.size(), 1);
    }

    void adminFlagKeepsTheBranchAndTheCreatedWorkerIsStored()
    {
        // A branch and no worker: the editor starts on a new worker for branch 3.
        AddWorkerBloc bloc(fakeBranch(3, QStringLiteral("Süd")), m_branches, m_statuses, m_users, std::nullopt);
        // The empty first value means no new branch, so the change touches the admin flag alone
        // and branch 3 has to remain.
        bloc.add(DataChanged{std::nullopt, true});
        QCOMPARE(bloc.state().branch->branchNumber, 3);
        QVERIFY(bloc.state().admin);
        // The record built here has no branch number. The 3 found in sentUser below therefore
        // comes from the bloc's state.
        bloc.add(AddUser{QStringLiteral("geheim123"),
                         workerRecord(QStringLiteral("neu@x.de"), QStringLiteral("Neu"), QStringLiteral("Ling")),
                         true});
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::saved);
        QCOMPARE(m_users->sentUser->branchNumber, 3);
        QCOMPARE(m_users->sentPassword, QStringLiteral("geheim123"));
        // Before the save the bloc had no user; this one is the answer of createUser.
        QCOMPARE(bloc.state().user->email, QStringLiteral("neu@x.de"));
    }

    // Qt Test runs the test once per row. The rows differ in whether there is a PIN, which decides
    // between the two failure texts: not saved or not removed.
    void terminalPinTexts_data()
    {
        QTest::addColumn<std::optional<QString>>("pin");
        QTest::addColumn<QString>("failure");
        QTest::newRow("set") << std::optional<QString>(QStringLiteral("1234"))
                             << QStringLiteral("Der Stempel-PIN konnte nicht gespeichert werden.");
        QTest::newRow("remove") << std::optional<QString>()
                                << QStringLiteral("Der Stempel-PIN konnte nicht entfernt werden.");
    }

    void terminalPinTexts()
    {
        QFETCH(std::optional<QString>, pin);
        QFETCH(QString, failure);
        AddWorkerBloc bloc(std::nullopt, m_branches, m_statuses, m_users, m_users->users.first());
        bloc.add(SetWorkerTerminalPin{pin});
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::terminalPinSaved);
        // The fake answers true for 1234 and false for no PIN, and the bloc's user has to follow
        // that answer.
        QCOMPARE(bloc.state().user->hasTerminalPin, pin.has_value());
        // Scripted after the first call went through, so the same bloc meets both a success and a
        // failure.
        m_users->script.failWith(QStringLiteral("setTerminalPin"), NoResponseError(QStringLiteral("down")));
        bloc.add(SetWorkerTerminalPin{pin});
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::error);
        QCOMPARE(bloc.state().message, failure);
    }

    void aContractIsSavedAndTheWorkerFetchedAgain()
    {
        // This worker starts without contracts.
        AddWorkerBloc bloc(std::nullopt, m_branches, m_statuses, m_users, m_users->users.first());
        WorkContract contract;
        contract.userEmail = m_users->users.first().email;
        contract.startDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
        contract.hoursPerWeek = 40;
        bloc.add(SaveContract{contract});
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::saved);
        // The contract can be seen here because the worker is read again: getUser joins the stored
        // contract by email, whereas the user handed to the bloc had none. The email set above
        // must therefore be the worker's.
        QCOMPARE(bloc.state().user->workContracts.size(), 1);
        QVERIFY(m_users->script.calls.contains(QStringLiteral("createWorkContract")));
    }

    void aDeleteIsReportedOnlyOnceConfirmed()
    {
        m_users->script.failWith(QStringLiteral("deleteUser"), NoResponseError(QStringLiteral("down")));
        AddWorkerBloc bloc(std::nullopt, m_branches, m_statuses, m_users, m_users->users.first());
        bloc.add(DeleteUser{m_users->users.first()});
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::error);
        // A refused delete must not raise the flag, as the worker still exists.
        QVERIFY(!bloc.state().deleted);
        m_users->script.succeed(QStringLiteral("deleteUser"));
        bloc.add(DeleteUser{m_users->users.first()});
        // Waits for the flag rather than the status, which still reads error from the first
        // attempt.
        QTRY_VERIFY(bloc.state().deleted);
    }

    // What the editor shows of a failure is German; the client's English (here Qt's refused connection)
    // stays in the log.
    void failuresReadInGerman_data()
    {
        // The step serves twice: as the call that is scripted to fail and as the choice of the
        // event to send.
        QTest::addColumn<QString>("step");
        QTest::addColumn<QString>("shown");
        const QString unreachable = QStringLiteral("Der Server ist nicht erreichbar: Er hat die Verbindung abgelehnt.");
        QTest::newRow("save") << QStringLiteral("updateUser") << unreachable;
        QTest::newRow("contract") << QStringLiteral("createWorkContract") << unreachable;
        QTest::newRow("delete") << QStringLiteral("deleteUser") << unreachable;
        // No method of the fake has a step called picture, so the scripted error stays unused in
        // this row; the failure comes from the file itself.
        QTest::newRow("unreadable picture")
            << QStringLiteral("picture")
            << QStringLiteral("Ausgewähltes Bild kann nicht verwendet werden: Die Datei konnte nicht gelesen werden.");
    }
    void failuresReadInGerman()
    {
        QFETCH(QString, step);
        QFETCH(QString, shown);
        const User worker = m_users->users.first();
        // The first text is the English one, the second the German one. The comparison at the end
        // is with the whole message, so any English in it would fail the test.
        m_users->script.failWith(step, NetworkError("Network error for http://backend/api/v1/users: Connection refused",
                                                    QStringLiteral("Der Server ist nicht erreichbar: Er hat die "
                                                                   "Verbindung abgelehnt.")));
        AddWorkerBloc bloc(std::nullopt, m_branches, m_statuses, m_users, worker);
        if (step == QStringLiteral("updateUser")) {
            bloc.add(EditUser{worker, QString(), true});
        } else if (step == QStringLiteral("createWorkContract")) {
            WorkContract contract;
            contract.userEmail = worker.email;
            contract.startDate = QDateTime(QDate(2026, 1, 1), QTime(0, 0));
            bloc.add(SaveContract{contract});
        } else if (step == QStringLiteral("deleteUser")) {
            bloc.add(DeleteUser{worker});
        } else {
            // The path leads to no file, so reading it fails.
            bloc.add(UploadProfilePicture{QStringLiteral("/nicht/vorhanden/bild.png")});
        }
        QTRY_COMPARE(bloc.state().status, AddWorkerStatus::error);
        QCOMPARE(bloc.state().message, shown);
    }

private:
    // Shared with the blocs, so a test can still script the fakes and read their records while a
    // bloc uses them.
    std::shared_ptr<FakeWorkerUserRepository> m_users;
    std::shared_ptr<FakeBranchRepository> m_branches;
    std::shared_ptr<FakeStatusRepository> m_statuses;
};

// The class has Q_OBJECT in a .cpp file, so its moc output has to be included below it.
MORVANTIS_GUILESS_TEST(WorkerBlocsTest)
#include "worker_blocs_test.moc"
