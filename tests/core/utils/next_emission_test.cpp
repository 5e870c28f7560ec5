#include <QCoro/QCoroTask>
#include <QObject>
#include <QTest>

#include "core/utils/next_emission.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

// A lasting object whose signal several waits in a row listen to.
class NextEmissionSender : public QObject {
    Q_OBJECT

Q_SIGNALS:
    void ended(int which);
};

class NextEmissionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Two emissions in one turn end the wait once; the wait that follows in the same frame waits for an
    // emission of its own and is not woken by what the first turn left queued.
    void emissionsOfOneTurnEndOneWait()
    {
        NextEmissionSender sender;
        int woken = 0;
        const auto waits = [](NextEmissionSender *from, int *count) -> QCoro::Task<void> {
            co_await nextEmission(from, &NextEmissionSender::ended);
            ++*count;
            co_await nextEmission(from, &NextEmissionSender::ended);
            ++*count;
        };
        QCoro::Task<void> waiting = waits(&sender, &woken);
        runUntilIdle();
        QCOMPARE(woken, 0);

        Q_EMIT sender.ended(1);
        Q_EMIT sender.ended(2);
        QTRY_COMPARE(woken, 1);
        runUntilIdle();
        QCOMPARE(woken, 1);
        QVERIFY(!waiting.isReady());

        Q_EMIT sender.ended(3);
        QTRY_COMPARE(woken, 2);
        QVERIFY(waiting.isReady());
    }
};

MORVANTIS_GUILESS_TEST(NextEmissionTest)
#include "next_emission_test.moc"
