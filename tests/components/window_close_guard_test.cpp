// Closing the window that shows a station goes through the station's own way out, wherever the
// station is shown, until the station lets go of it.

#include <QTest>

#include "components/window_close_guard.h"
#include "support/test_main.h"

class WindowCloseGuardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theStationDecidesWhetherItsWindowCloses_data()
    {
        QTest::addColumn<bool>("taken");
        QTest::newRow("the station takes the close") << true;
        QTest::newRow("the station lets it pass") << false;
    }

    void theStationDecidesWhetherItsWindowCloses()
    {
        QFETCH(bool, taken);
        QWidget window;
        auto *station = new QWidget(&window);
        int asked = 0;
        new WindowCloseGuard(station, [&] {
            ++asked;
            return taken;
        });
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.close(), !taken);
        QCOMPARE(window.isVisible(), taken);
        QCOMPARE(asked, 1);
    }

    void theGuardFollowsTheStationIntoAnotherWindowAndLetsGoWhenReleased()
    {
        QWidget first;
        QWidget second;
        auto *station = new QWidget(&first);
        int asked = 0;
        auto *guard = new WindowCloseGuard(station, [&] {
            ++asked;
            return true;
        });
        QList<QWidget *> attached;
        connect(guard, &WindowCloseGuard::attached, this, [&attached](QWidget *window) { attached << window; });
        // Not shown yet: nothing is watched.
        QVERIFY(first.close());
        QCOMPARE(asked, 0);

        first.show();
        QVERIFY(QTest::qWaitForWindowExposed(&first));
        station->setParent(&second);
        station->show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second));
        QCOMPARE(attached, (QList<QWidget *>{&first, &second}));
        QVERIFY(first.close());
        QVERIFY(!second.close());
        QCOMPARE(asked, 1);

        guard->release();
        QVERIFY(second.close());
        QCOMPARE(asked, 1);
    }
};

MORVANTIS_TEST(WindowCloseGuardTest)
#include "window_close_guard_test.moc"
