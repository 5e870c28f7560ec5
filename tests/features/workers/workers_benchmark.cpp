// The workers page with 1,000 workers: every page change, from loading to the redrawn table, holds
// the UI thread no longer than a frame (16 ms).

#include <QTest>

#include "fake_worker_user_repository.h"
#include "features/workers/blocs/worker_bloc.h"
#include "features/workers/screens/workers_screen.h"
#include "support/fakes/fake_branch_repository.h"
#include "support/list_paging_benchmark.h"
#include "support/test_main.h"

using namespace workers;

// Measures page changes on the real screen with a shown window, so that the table's redrawing
// counts and not just the bloc's work.
class WorkersBenchmark : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aThousandWorkersPageWithinAFrame()
    {
        auto users = std::make_shared<FakeWorkerUserRepository>();
        auto branches = std::make_shared<FakeBranchRepository>();
        for (int b = 1; b <= 40; ++b)
            branches->branches.append(fakeBranch(b, QStringLiteral("Filiale %1").arg(b)));
        // Every 17th worker is an admin, starting with the first, and the branches go round:
        // worker 0 is in branch 1, worker 39 in 40, worker 40 in 1 again.
        for (int i = 0; i < 1000; ++i)
            users->users.append(workerRecord(QStringLiteral("w%1@x.de").arg(i), QStringLiteral("Vorname%1").arg(i),
                                             QStringLiteral("Nachname%1").arg(i), i % 17 == 0, 1 + i % 40));
        WorkerBloc bloc(branches, users);
        WorkersServices services;
        // Worker 0 is an admin, as 0 % 17 is 0.
        services.signedIn = users->users.first();
        WorkersScreen screen(
            bloc, services,
            [](QWidget *, std::optional<Branch>, std::optional<User>) -> QCoro::Task<void> { co_return; });
        screen.resize(1400, 900);
        screen.show();
        bloc.add(LoadBranchesWorker{});
        // The branches are waited for first, so their arrival does not fall into a measured page
        // change.
        QTRY_VERIFY(bloc.state().branches.has_value());
        reportListPaging(
            QStringLiteral("WorkersBenchmark"), [&](int offset) { screen.changePage(offset, QString()); },
            [&](int offset) {
                // All three must hold: a loaded state left from the page before fails on the
                // offset.
                return bloc.state().offset == offset && bloc.state().status == WorkerStatus::loaded &&
                       bloc.state().totalDocumentCount == 1000;
            });
    }
};

MORVANTIS_TEST(WorkersBenchmark)
#include "workers_benchmark.moc"
