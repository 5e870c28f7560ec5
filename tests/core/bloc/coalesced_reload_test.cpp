#include <stdexcept>
#include <vector>

#include <QCoro/QCoroSignal>
#include <QTest>

#include "core/bloc/coalesced_reload.h"
#include "gate.h"
#include "support/test_main.h"

namespace {

struct Reloads {
    Gate gate;
    int started = 0;
    int finished = 0;
    bool failNext = false;

    QCoro::Task<void> reload()
    {
        ++started;
        co_await qCoro(&gate, &Gate::opened);
        if (failNext) {
            failNext = false;
            throw std::runtime_error("backend unreachable");
        }
        ++finished;
    }
};

// Starts a drain when the reload asks for one, as a holder does on a change message.
void onMessage(CoalescedReload &reloads, Reloads &backend, std::vector<QCoro::Task<void>> &running)
{
    if (reloads.request())
        running.push_back(reloads.drain([&backend] { return backend.reload(); }));
}

} // namespace

class CoalescedReloadTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aBurstOfMessagesReloadsOnceMore()
    {
        CoalescedReload reloads;
        Reloads backend;
        std::vector<QCoro::Task<void>> running;
        onMessage(reloads, backend, running);
        QCOMPARE(backend.started, 1);
        for (int message = 0; message < 1000; ++message)
            onMessage(reloads, backend, running);
        QCOMPARE(running.size(), 1);
        QCOMPARE(backend.started, 1);

        backend.gate.open();
        // The messages that came during the first reload are answered by exactly one more.
        QTRY_COMPARE(backend.started, 2);
        backend.gate.open();
        QTRY_VERIFY(running.front().isReady());
        QCOMPARE(backend.finished, 2);
        QCOMPARE(backend.started, 2);

        // Quiet again: the next message reloads at once.
        onMessage(reloads, backend, running);
        QCOMPARE(backend.started, 3);
        backend.gate.open();
        QTRY_COMPARE(backend.finished, 3);
    }

    void aFailedReloadLetsTheNextMessageReloadAgain()
    {
        CoalescedReload reloads;
        Reloads backend;
        std::vector<QCoro::Task<void>> running;
        onMessage(reloads, backend, running);
        onMessage(reloads, backend, running);
        backend.failNext = true;
        backend.gate.open();
        // The failure ended the drain, and the message that waited behind it went with it ...
        QTRY_VERIFY(running.front().isReady());
        QCOMPARE(backend.started, 1);
        QCOMPARE(backend.finished, 0);
        // ... but nothing stays marked as running.
        onMessage(reloads, backend, running);
        QCOMPARE(backend.started, 2);
        backend.gate.open();
        QTRY_COMPARE(backend.finished, 1);
    }

    void aDrainOutlivingItsOwnerTouchesNothingFreed()
    {
        auto reloads = std::make_unique<CoalescedReload>();
        Reloads backend;
        std::vector<QCoro::Task<void>> running;
        onMessage(*reloads, backend, running);
        reloads.reset();
        backend.gate.open();
        QTRY_COMPARE(backend.finished, 1);
    }
};

MORVANTIS_GUILESS_TEST(CoalescedReloadTest)
#include "coalesced_reload_test.moc"
