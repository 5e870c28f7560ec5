#include <QTest>

#include "core/bloc/single_run.h"
#include "support/test_main.h"

class SingleRunTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aSecondStartIsRefusedUntilTheFirstFinished()
    {
        SingleRun saves;
        std::optional<SingleRun::Run> first = saves.tryStart();
        QVERIFY(first);
        QVERIFY(saves.isRunning());
        QVERIFY(!saves.tryStart());
        first->finish();
        QVERIFY(!saves.isRunning());
        QVERIFY(saves.tryStart());
        // The refused start above left nothing running.
        QVERIFY(!saves.isRunning());
    }

    void aRunEndsWhenItIsDestroyedOrMovedOver()
    {
        SingleRun saves;
        {
            std::optional<SingleRun::Run> run = saves.tryStart();
            SingleRun::Run moved = std::move(*run);
            run.reset();
            QVERIFY(saves.isRunning());
        }
        QVERIFY(!saves.isRunning());
    }

    void aRunOutlivingItsOwnerTouchesNothingFreed()
    {
        auto saves = std::make_unique<SingleRun>();
        std::optional<SingleRun::Run> run = saves->tryStart();
        saves.reset();
        run.reset();
    }
};

MORVANTIS_GUILESS_TEST(SingleRunTest)
#include "single_run_test.moc"
