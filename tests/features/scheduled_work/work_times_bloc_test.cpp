#include <QTest>

#include "api_repository/api_error.h"
#include "fake_scheduled_work_repository.h"
#include "features/scheduled_work/blocs/work_times_bloc.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace scheduled_work;

namespace {

const QDateTime workTimesNow(QDate(2026, 1, 20), QTime(10, 0));

} // namespace

class WorkTimesBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_repository = std::make_shared<FakeScheduledWorkRepository>();
        m_anna = scheduledWorkUser(QStringLiteral("anna@x.de"), QStringLiteral("Anna"), QStringLiteral("Ast"));
        m_bert = scheduledWorkUser(QStringLiteral("bert@x.de"), QStringLiteral("Bert"), QStringLiteral("Bux"));
        m_repository->trackedTimes = {
            scheduledWorkTracked(QStringLiteral("t1"), m_anna.email, QDateTime(QDate(2026, 1, 5), QTime(8, 0)),
                                 QDateTime(QDate(2026, 1, 5), QTime(16, 0))),
            scheduledWorkTracked(QStringLiteral("t2"), m_anna.email, QDateTime(QDate(2026, 1, 6), QTime(8, 0)),
                                 QDateTime(QDate(2026, 1, 6), QTime(16, 0))),
            scheduledWorkTracked(QStringLiteral("t3"), m_bert.email, QDateTime(QDate(2026, 1, 6), QTime(9, 0)),
                                 QDateTime(QDate(2026, 1, 6), QTime(17, 0)))};
        m_repository->settings.deductLegalBreaks = true;
    }

    void withoutWorkersNothingIsQueriedButWritesWork()
    {
        WorkTimesBloc bloc(m_repository, false, {}, {}, [] { return workTimesNow; });
        bloc.add(LoadWorkTimes{});
        std::optional<std::optional<QString>> reply;
        bloc.add(DeleteWorkTime{m_repository->trackedTimes.first(), [&](std::optional<QString> text) {
                                    reply = text;
                                }});
        QTRY_VERIFY(reply.has_value());
        QCOMPARE(*reply, std::nullopt);
        QCOMPARE(bloc.state().changeCount, 1);
        QCOMPARE(m_repository->script.calls, QStringList{QStringLiteral("deleteTrackedTime t1")});
    }

    void laterWorkersStartTheFirstLoadAndKeepTheChoice()
    {
        WorkTimesBloc bloc(m_repository, false, {}, {}, [] { return workTimesNow; });
        QCOMPARE(bloc.state().month, QDateTime(QDate(2026, 1, 1), QTime(0, 0)));
        bloc.add(WorkTimesWorkersChanged{{m_anna, m_bert}});
        QTRY_COMPARE(bloc.state().status, WorkTimesStatus::loaded);
        QCOMPARE(bloc.state().worker, m_anna);
        QCOMPARE(bloc.state().trackedTimes.size(), 2);
        QCOMPARE(bloc.state().trackedTimes.first().trackedTimeId, QStringLiteral("t2")); // latest first
        QVERIFY(bloc.state().deductLegalBreaks);
        bloc.add(WorkTimesWorkersChanged{{m_bert}});
        QCOMPARE(bloc.state().worker, m_anna);
    }

    void monthsStepAcrossYearsAndEmptyTheList()
    {
        WorkTimesBloc bloc(m_repository, false, {}, {m_anna}, [] { return workTimesNow; });
        bloc.add(LoadWorkTimes{});
        QTRY_COMPARE(bloc.state().status, WorkTimesStatus::loaded);
        StateRecorder<WorkTimesBloc> recorder(bloc);
        bloc.add(ChangeWorkTimesMonth{-1});
        QCOMPARE(bloc.state().month, QDateTime(QDate(2025, 12, 1), QTime(0, 0)));
        QVERIFY(bloc.state().trackedTimes.isEmpty());
        QCOMPARE(bloc.state().summary, std::nullopt);
        QTRY_COMPARE(bloc.state().status, WorkTimesStatus::loaded);
    }

    void branchNamesAreLoadedOnceAndKeptForLaterLoads()
    {
        m_repository->trackedTimes[1].startBranchNumber = 1;
        int loads = 0;
        WorkTimesBloc::BranchNamesLoader loader = [&loads]() -> QCoro::Task<std::map<int, QString>> {
            ++loads;
            co_return std::map<int, QString>{{1, QStringLiteral("Mitte")}};
        };
        WorkTimesBloc bloc(m_repository, false, loader, {m_anna}, [] { return workTimesNow; });
        for (int round = 0; round < 3; ++round) {
            StateRecorder<WorkTimesBloc> recorder(bloc);
            bloc.add(LoadWorkTimes{});
            QTRY_VERIFY(!recorder.states.isEmpty() && recorder.states.last().status == WorkTimesStatus::loaded);
            QVERIFY2(bloc.state().branchNames.count(1) == 1, qPrintable(QString::number(round)));
            QCOMPARE(bloc.state().branchNames.at(1), QStringLiteral("Mitte"));
        }
        QCOMPARE(loads, 1);
    }

    // The dialog is closed while the month loads: its holder goes while a lookup still waits for its
    // answer, which then ends the lookup without touching the holder (the sanitizer build reports any
    // write into it).
    void aLookupAnsweredAfterTheDialogWentLeavesTheHolderAlone_data() { addStalledLookupRows(); }
    void aLookupAnsweredAfterTheDialogWentLeavesTheHolderAlone()
    {
        QFETCH(QString, stalled);
        m_repository->trackedTimes[1].startBranchNumber = 1;
        CallScript &script = m_repository->script;
        auto bloc = std::make_unique<WorkTimesBloc>(
            m_repository, false, [&script] { return scriptedBranchNames(script); }, QList<User>{m_anna},
            [] { return workTimesNow; });
        script.stall(stalled);
        bloc->add(LoadWorkTimes{});
        dropHolderWhileLookupWaits(bloc, script, stalled);
    }

    void anOlderWorkersAnswerIsDropped()
    {
        WorkTimesBloc bloc(m_repository, false, {}, {m_anna, m_bert}, [] { return workTimesNow; });
        m_repository->script.stall(QStringLiteral("getTrackedTimeSummary"));
        bloc.add(LoadWorkTimes{});
        QTRY_COMPARE(m_repository->script.waitingCount(), 1);
        m_repository->script.resume(QStringLiteral("getTrackedTimeSummary"));
        bloc.add(SelectWorkTimesWorker{m_bert});
        QTRY_COMPARE(bloc.state().status, WorkTimesStatus::loaded);
        m_repository->script.release();
        runUntilIdle();
        QCOMPARE(bloc.state().worker, m_bert);
        QCOMPARE(bloc.state().trackedTimes.size(), 1);
        QCOMPARE(bloc.state().trackedTimes.first().userEmail, m_bert.email);
    }

    void failuresBecomeGermanReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<QString>("text");
        QTest::newRow("conflict") << 409 << "x"
                                  << "Für diesen Zeitraum gibt es schon eine Arbeitszeit dieses Mitarbeiters.";
        QTest::newRow("gone") << 404 << "x"
                              << "Der Eintrag wurde nicht gefunden. Möglicherweise wurde er bereits gelöscht.";
        QTest::newRow("overlap") << 400 << "{message: Pauses must not overlap., context: null}"
                                 << "Pausen dürfen sich nicht überschneiden.";
        QTest::newRow("other") << 400 << "Something else"
                               << "Something else";
    }
    void failuresBecomeGermanReplies()
    {
        QFETCH(int, status);
        QFETCH(QString, errors);
        WorkTimesBloc bloc(m_repository, false, {}, {}, [] { return workTimesNow; });
        const QString method = QStringLiteral("createTrackedTime");
        if (status == 409)
            m_repository->script.failWith(method, ConflictError(errors));
        else if (status == 404)
            m_repository->script.failWith(method, NotFoundError(errors));
        else
            m_repository->script.failWith(method, BadRequestError(errors));
        std::optional<std::optional<QString>> reply;
        bloc.add(SaveWorkTime{m_repository->trackedTimes.first(), std::nullopt, [&](std::optional<QString> text) {
                                  reply = text;
                              }});
        QTRY_VERIFY(reply.has_value());
        QTEST(reply->value_or(QString()), "text");
        QCOMPARE(bloc.state().changeCount, 0);
    }

    void aDeletionWithoutReplyReportsOnce()
    {
        WorkTimesBloc bloc(m_repository, false, {}, {}, [] { return workTimesNow; });
        m_repository->script.failWith(QStringLiteral("deleteTrackedTime"), NotFoundError(QStringLiteral("x")));
        bloc.add(DeleteWorkTime{m_repository->trackedTimes.first(), {}});
        QTRY_VERIFY(bloc.state().actionError.has_value());
        bloc.add(WorkTimesWorkersChanged{{}});
        QCOMPARE(bloc.state().actionError, std::nullopt);
    }

    // A write cut off by the page closing answers the waiting editor "Abgebrochen" once; it counts as no
    // change and reloads nothing.
    void aWriteCutOffByClosingAnswersAbgebrochen()
    {
        WorkTimesBloc bloc(m_repository, false, {}, {}, [] { return workTimesNow; });
        m_repository->script.stall(QStringLiteral("deleteTrackedTime"));
        QList<std::optional<QString>> replies;
        bloc.add(DeleteWorkTime{m_repository->trackedTimes.first(), [&replies](std::optional<QString> text) {
                                    replies << text;
                                }});
        QTRY_COMPARE(m_repository->script.waitingCount(), 1);
        bloc.close();
        m_repository->script.release();
        QTRY_COMPARE(replies.size(), 1);
        QCOMPARE(replies.first(), QStringLiteral("Abgebrochen"));
        runUntilIdle();
        QCOMPARE(replies.size(), 1);
        QCOMPARE(bloc.state().changeCount, 0);
        QCOMPARE(m_repository->script.calls, QStringList{QStringLiteral("deleteTrackedTime t1")});
    }

private:
    std::shared_ptr<FakeScheduledWorkRepository> m_repository;
    User m_anna;
    User m_bert;
};

MORVANTIS_GUILESS_TEST(WorkTimesBlocTest)
#include "work_times_bloc_test.moc"
