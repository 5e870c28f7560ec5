#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "snake/screens/snake.h"
#include "support/test_main.h"

namespace {

template <typename T> T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child named %s", name);
    return found;
}

void sendKey(QWidget *target, QEvent::Type type, int key, bool autoRepeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QApplication::sendEvent(target, &event);
}

} // namespace

class SnakePageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        m_window->resize(900, 800);
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup() { m_window.reset(); }

    void opensStillAndFresh()
    {
        Snake *page = showSnakeGame(m_window.get());
        QCOMPARE(page->geometry(), m_window->rect());
        QCOMPARE(child<QLabel>(page, "scoreLabel")->text(), QStringLiteral("0"));
        QVERIFY(child<QWidget>(page, "gameOverOverlay")->isHidden());
        QVERIFY(!page->isRunning());
        QCOMPARE(page->game().state(), SnakeState::fresh());
        QTRY_VERIFY(page->hasFocus());

        QWidget *board = child<QWidget>(page, "snakeBoard");
        QCOMPARE(board->width(), 500);
        QCOMPARE(board->height(), 500);
    }

    void playRunsIntoTheWallAndTheVeilBlocksTheControls()
    {
        Snake *page = showSnakeGame(m_window.get());
        QTest::mouseClick(child<QPushButton>(page, "playButton"), Qt::LeftButton);
        QVERIFY(page->isRunning());

        QTRY_VERIFY_WITH_TIMEOUT(page->game().state().gameOver, 5000);
        QVERIFY(!page->isRunning());
        QCOMPARE(page->game().state().tickCount, 6);
        QWidget *overlay = child<QWidget>(page, "gameOverOverlay");
        QVERIFY(overlay->isVisible());
        QCOMPARE(child<QLabel>(page, "gameOverTextLabel")->text(), QStringLiteral("Da war wohl eine Wand im Weg..."));

        QPushButton *play = child<QPushButton>(page, "playButton");
        QCOMPARE(page->childAt(play->mapTo(page, play->rect().center())), overlay);
        QToolButton *back = child<QToolButton>(page, "backButton");
        QCOMPARE(page->childAt(back->mapTo(page, back->rect().center())), back);
    }

    void pauseStopsAndPlayGoesOn()
    {
        Snake *page = showSnakeGame(m_window.get());
        QTest::mouseClick(child<QPushButton>(page, "pauseButton"), Qt::LeftButton);
        QVERIFY(!page->isRunning());

        QTest::mouseClick(child<QPushButton>(page, "playButton"), Qt::LeftButton);
        QTRY_VERIFY(page->game().state().tickCount >= 1);
        QTest::mouseClick(child<QPushButton>(page, "pauseButton"), Qt::LeftButton);
        QVERIFY(!page->isRunning());
        const SnakeState paused = page->game().state();

        QTest::mouseClick(child<QPushButton>(page, "playButton"), Qt::LeftButton);
        QVERIFY(page->isRunning());
        QTRY_COMPARE(page->game().state().tickCount, paused.tickCount + 1);
        QCOMPARE(page->game().state().snake.first().y, paused.snake.first().y - 1);
    }

    void arrowKeysQueueTurnsButRepeatsDoNot()
    {
        Snake *page = showSnakeGame(m_window.get());
        QTRY_VERIFY(page->hasFocus());
        QTest::keyPress(page, Qt::Key_Left);
        sendKey(page, QEvent::KeyPress, Qt::Key_Left, true);
        sendKey(page, QEvent::KeyPress, Qt::Key_Left, true);
        QCOMPARE(page->game().state().directionQueue, (QList<int>{directions::up, directions::left}));
        QTest::keyRelease(page, Qt::Key_Left);
        QTest::keyClick(page, Qt::Key_Down);
        QCOMPARE(page->game().state().directionQueue, (QList<int>{directions::up, directions::left, directions::down}));
        QVERIFY(page->game().state().pressedKeys.isEmpty());
    }

    void leavingRemovesThePageAndTheNextOneStartsAfresh_data()
    {
        QTest::addColumn<QString>("leaveButton");
        QTest::newRow("back arrow") << QStringLiteral("backButton");
        QTest::newRow("after the game ended") << QStringLiteral("backToWorkButton");
    }
    void leavingRemovesThePageAndTheNextOneStartsAfresh()
    {
        QFETCH(QString, leaveButton);
        QPointer<Snake> page = showSnakeGame(m_window.get());
        QTest::mouseClick(child<QPushButton>(page, "playButton"), Qt::LeftButton);
        if (leaveButton == QStringLiteral("backToWorkButton"))
            QTRY_VERIFY_WITH_TIMEOUT(page->game().state().gameOver, 5000);
        else
            QTRY_VERIFY(page->game().state().tickCount >= 1);

        QAbstractButton *button = page->findChild<QAbstractButton *>(leaveButton);
        QVERIFY(button);
        QTRY_VERIFY(button->isVisible());
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(page.isNull());

        Snake *again = showSnakeGame(m_window.get());
        QCOMPARE(again->game().state(), SnakeState::fresh());
        QCOMPARE(child<QLabel>(again, "scoreLabel")->text(), QStringLiteral("0"));
        QVERIFY(child<QWidget>(again, "gameOverOverlay")->isHidden());
    }

    void followsTheWindowAndShrinksTheBoardOnSmallWindows()
    {
        Snake *page = showSnakeGame(m_window.get());
        m_window->resize(420, 900);
        QTRY_COMPARE(page->size(), QSize(420, 900));
        QWidget *board = child<QWidget>(page, "snakeBoard");
        QVERIFY(board->width() < 420);
        QCOMPARE(board->width() % 10, 0);
        QCOMPARE(board->width(), board->height());
        QVERIFY(child<QWidget>(page, "snakeControls")->geometry().bottom() <= page->height());
    }

private:
    std::unique_ptr<QWidget> m_window;
};

MORVANTIS_TEST(SnakePageTest)
#include "snake_page_test.moc"
