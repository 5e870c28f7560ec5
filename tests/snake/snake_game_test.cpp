#include <QTest>

#include "snake/game/snake_game.h"
#include "support/test_main.h"

namespace {

SnakeSegment segment(int x, int y, int direction, bool isHead = false)
{
    return SnakeSegment{.x = x, .y = y, .direction = direction, .isHead = isHead};
}

// A random source that hands out the given numbers in order and records every range it was asked for.
struct ScriptedRandom {
    QList<int> numbers;
    QList<int> ranges;

    SnakeGame::RandomSource source()
    {
        return [this](int n) {
            ranges.append(n);
            return numbers.isEmpty() ? 0 : numbers.takeFirst();
        };
    }
};

// Runs the snake round the 2 x 2 square above and right of its start, so it survives any number of steps.
void tickInSquare(SnakeGame &game, int steps)
{
    static const int keys[] = {Qt::Key_Up, Qt::Key_Right, Qt::Key_Down, Qt::Key_Left};
    for (int step = 0; step < steps; ++step) {
        const int done = game.state().tickCount;
        if (done > 0) {
            const int key = keys[done % 4];
            game.keyPressed(key);
            game.keyReleased(key);
        }
        game.tick();
    }
}

} // namespace

class SnakeGameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startsWithTwoSegmentsFacingRightAndAQueuedUp()
    {
        const SnakeGame game;
        QCOMPARE(game.state().snake,
                 (QList<SnakeSegment>{segment(5, 5, directions::right, true), segment(4, 5, directions::right)}));
        QCOMPARE(game.state().directionQueue, QList<int>{directions::up});
        QVERIFY(game.state().snacks.isEmpty());
        QCOMPARE(game.state().score, 0);
        QVERIFY(!game.state().gameOver);
    }

    void withoutKeysHitsTheTopWallOnTheSixthStep()
    {
        SnakeGame game;
        game.tick();
        QCOMPARE(game.state().snake,
                 (QList<SnakeSegment>{segment(5, 4, directions::up, true), segment(5, 5, directions::right)}));
        for (int step = 2; step <= 5; ++step)
            game.tick();
        QVERIFY(!game.state().gameOver);
        QCOMPARE(game.state().snake.first().y, 0);

        game.tick();
        QVERIFY(game.state().gameOver);
        QCOMPARE(game.state().gameOverText, QStringLiteral("Da war wohl eine Wand im Weg..."));
        QCOMPARE(game.state().tickCount, 6);

        const SnakeState ended = game.state();
        game.tick();
        QCOMPARE(game.state(), ended);
    }

    void queuesOneTurnPerPress()
    {
        SnakeGame game;
        game.tick();
        game.keyPressed(Qt::Key_Right);
        game.keyReleased(Qt::Key_Right);
        game.keyPressed(Qt::Key_Right);
        QCOMPARE(game.state().directionQueue, (QList<int>{directions::right, directions::right}));

        game.tick();
        QCOMPARE(game.state().snake.first(), segment(6, 4, directions::right, true));
        game.tick();
        QCOMPARE(game.state().snake.first(), segment(7, 4, directions::right, true));
        QVERIFY(game.state().directionQueue.isEmpty());
    }

    void aHeldKeyQueuesOnceAndOtherKeysQueueNothing()
    {
        SnakeGame game;
        game.keyPressed(Qt::Key_Left);
        game.keyPressed(Qt::Key_Left);
        game.keyPressed(Qt::Key_Left);
        game.keyPressed(Qt::Key_Space);
        QCOMPARE(game.state().directionQueue, (QList<int>{directions::up, directions::left}));
        QCOMPARE(game.state().pressedKeys, (QSet<int>{Qt::Key_Left, Qt::Key_Space}));
        game.keyReleased(Qt::Key_Left);
        QCOMPARE(game.state().pressedKeys, QSet<int>{Qt::Key_Space});
    }

    void turningBack_data()
    {
        QTest::addColumn<QList<SnakeSegment>>("snake");
        QTest::addColumn<bool>("gameOver");
        QTest::newRow("two segments swap head and body")
            << QList<SnakeSegment>{segment(5, 4, directions::up, true), segment(5, 5, directions::up)} << false;
        QTest::newRow("three segments bite themselves")
            << QList<SnakeSegment>{segment(5, 3, directions::up, true), segment(5, 4, directions::up),
                                   segment(5, 5, directions::up)}
            << true;
    }
    void turningBack()
    {
        QFETCH(QList<SnakeSegment>, snake);
        QFETCH(bool, gameOver);
        SnakeState start;
        start.snake = snake;
        SnakeGame game({}, start);
        game.keyPressed(Qt::Key_Down);
        game.tick();
        QCOMPARE(game.state().gameOver, gameOver);
        QCOMPARE(game.state().snake.first().direction, directions::down);
        QCOMPARE(game.state().snake.first().y, snake.first().y + 1);
        if (gameOver)
            QCOMPARE(game.state().gameOverText, QStringLiteral("Man kann sich nicht selber essen!"));
    }

    void biteBeyondTheWallReportsTheBite()
    {
        SnakeState start;
        start.snake = {segment(0, 0, directions::left, true), segment(1, 0, directions::left),
                       segment(1, 0, directions::left), segment(1, 0, directions::left)};
        SnakeGame game({}, start);
        game.tick();
        QVERIFY(game.state().gameOver);
        QCOMPARE(game.state().gameOverText, QStringLiteral("Man kann sich nicht selber essen!"));
    }

    void placesASnackEveryFifteenSteps()
    {
        ScriptedRandom random;
        random.numbers = {2, 1, 0, 3};
        SnakeGame game(random.source());

        tickInSquare(game, 14);
        QVERIFY(!game.state().gameOver);
        QVERIFY(game.state().snacks.isEmpty());
        tickInSquare(game, 1);
        QCOMPARE(game.state().snacks, (QList<Snack>{Snack{.x = 2, .y = 1}}));

        tickInSquare(game, 14);
        QCOMPARE(game.state().snacks.size(), 1);
        tickInSquare(game, 1);
        QVERIFY(!game.state().gameOver);
        QCOMPARE(game.state().snacks, (QList<Snack>{Snack{.x = 2, .y = 1}, Snack{.x = 0, .y = 3}}));
        QCOMPARE(game.state().tickCount, 30);
        QCOMPARE(random.ranges, (QList<int>{9, 9, 9, 9}));
    }

    void aSnackNeverLandsOnTheSnake()
    {
        ScriptedRandom random;
        random.numbers = {5, 5, 4, 5, 3, 6};
        SnakeGame game(random.source());
        game.placeSnack();
        QCOMPARE(game.state().snacks, (QList<Snack>{Snack{.x = 3, .y = 6}}));
        QCOMPARE(random.ranges.size(), 6);
    }

    void aFullBoardEndsTheGameInsteadOfDrawingForever()
    {
        SnakeState start;
        for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 9; ++x)
                start.snake.append(segment(x, y, directions::right, start.snake.isEmpty()));
        }
        start.tickCount = 14;
        ScriptedRandom random;
        SnakeGame game(random.source(), start);
        game.tick();
        QVERIFY(game.state().gameOver);
        QCOMPARE(game.state().gameOverText, QStringLiteral("Das Spielfeld ist voll!"));
        QVERIFY(random.ranges.isEmpty());
        QCOMPARE(game.state().snake, start.snake);

        // One free cell left: drawing goes on until it is hit.
        start.snake.removeLast();
        random.numbers = {0, 0, 1, 1, 8, 8};
        SnakeGame nearlyFull(random.source(), start);
        nearlyFull.placeSnack();
        QVERIFY(!nearlyFull.state().gameOver);
        QCOMPARE(nearlyFull.state().snacks, (QList<Snack>{Snack{.x = 8, .y = 8}}));
    }

    void eatingGrowsOnTheCellTheTailLeft_data()
    {
        QTest::addColumn<QList<Snack>>("snacks");
        QTest::addColumn<QList<Snack>>("left");
        QTest::newRow("one snack") << QList<Snack>{{6, 5}, {2, 2}} << QList<Snack>{{2, 2}};
        QTest::newRow("two snacks on one cell count once")
            << QList<Snack>{{6, 5}, {2, 2}, {6, 5}} << QList<Snack>{{2, 2}};
    }
    void eatingGrowsOnTheCellTheTailLeft()
    {
        QFETCH(QList<Snack>, snacks);
        QFETCH(QList<Snack>, left);
        SnakeState start = SnakeState::fresh();
        start.directionQueue.clear();
        start.snacks = snacks;
        SnakeGame game({}, start);
        game.tick();
        QCOMPARE(game.state().score, 1);
        QCOMPARE(game.state().snacks, left);
        QCOMPARE(game.state().snake,
                 (QList<SnakeSegment>{segment(6, 5, directions::right, true), segment(5, 5, directions::right),
                                      segment(4, 5, directions::right)}));
        QVERIFY(!game.state().gameOver);
    }
};

MORVANTIS_GUILESS_TEST(SnakeGameTest)
#include "snake_game_test.moc"
