#include <atomic>
#include <memory>
#include <stdexcept>

#include <QTest>
#include <QThread>

#include "core/utils/run_on_worker.h"
#include "support/test_main.h"
#include "wait_for_task.h"

namespace {

class RefusedRecord : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Counts its copies: a converted import is too big to be copied on the UI thread.
struct Counted {
    static inline std::atomic<int> copies = 0;
    Counted() = default;
    Counted(const Counted &) { ++copies; }
    Counted(Counted &&) noexcept = default;
    Counted &operator=(const Counted &) = delete;
    Counted &operator=(Counted &&) noexcept = default;
};

} // namespace

class RunOnWorkerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theWorkRunsOffTheCallersThreadAndItsResultComesBack()
    {
        QThread *const caller = QThread::currentThread();
        const auto [value, ranOn] = waitForTask(runOnWorker([] { return std::pair(42, QThread::currentThread()); }));
        QCOMPARE(value, 42);
        QVERIFY(ranOn != caller);
    }

    void theResultIsMovedToTheCallerNeverCopied()
    {
        Counted::copies = 0;
        waitForTask(runOnWorker([] { return Counted(); }));
        QCOMPARE(Counted::copies.load(), 0);
        const auto owned = waitForTask(runOnWorker([] { return std::make_unique<int>(7); }));
        QCOMPARE(*owned, 7);
    }

    // Callers tell refusals apart by their type (an import's refused cell from a lost connection), so
    // the exception must arrive as itself, not as QtConcurrent's QUnhandledException.
    void anExceptionArrivesAsItselfWithItsMessage()
    {
        try {
            waitForTask(runOnWorker([]() -> int { throw RefusedRecord("Der Wert \"x\" ist keine ganze Zahl."); }));
            QFAIL("no exception");
        } catch (const RefusedRecord &error) {
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("Der Wert \"x\" ist keine ganze Zahl."));
        }
    }
};

MORVANTIS_GUILESS_TEST(RunOnWorkerTest)
#include "run_on_worker_test.moc"
