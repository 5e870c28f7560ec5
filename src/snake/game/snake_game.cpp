#include "snake/game/snake_game.h"

#include <QRandomGenerator>
#include <qnamespace.h>

namespace {

// The arrow keys and the way each turns the snake.
struct ArrowKey {
    int key;
    int direction;
};
constexpr ArrowKey arrowKeys[] = {
    {Qt::Key_Up, directions::up},
    {Qt::Key_Right, directions::right},
    {Qt::Key_Down, directions::down},
    {Qt::Key_Left, directions::left},
};

// Moves `segment` one field the way it faces (`steps` 1) or back against it (`steps` -1); a segment
// facing no known way stays.
void stepSegment(SnakeSegment &segment, int steps)
{
    switch (segment.direction) {
    case directions::up:
        segment.y -= steps;
        break;
    case directions::right:
        segment.x += steps;
        break;
    case directions::down:
        segment.y += steps;
        break;
    case directions::left:
        segment.x -= steps;
        break;
    default:
        break;
    }
}

} // namespace

SnakeState SnakeState::fresh()
{
    SnakeState state;
    state.snake = {
        SnakeSegment{.x = 5, .y = 5, .direction = directions::right, .isHead = true},
        SnakeSegment{.x = 4, .y = 5, .direction = directions::right, .isHead = false},
    };
    state.directionQueue = {directions::up};
    return state;
}

SnakeGame::SnakeGame(RandomSource random, SnakeState initial)
    : m_random(std::move(random))
    , m_state(std::move(initial))
{
    if (!m_random)
        m_random = [](int n) {
            return static_cast<int>(QRandomGenerator::global()->bounded(n));
        };
}

void SnakeGame::keyPressed(int key)
{
    if (m_state.pressedKeys.contains(key))
        return;
    m_state.pressedKeys.insert(key);
    for (const ArrowKey &arrow : arrowKeys) {
        if (arrow.key == key)
            m_state.directionQueue.append(arrow.direction);
    }
}

void SnakeGame::keyReleased(int key)
{
    m_state.pressedKeys.remove(key);
}

void SnakeGame::tick()
{
    if (m_state.gameOver)
        return;
    ++m_state.tickCount;
    if (m_state.tickCount % snackInterval == 0)
        placeSnack();
    if (m_state.gameOver)
        return;
    move();
}

int SnakeGame::randBetween(int n) const
{
    return m_random(n);
}

bool SnakeGame::snakeCovers(int x, int y) const
{
    return std::any_of(m_state.snake.cbegin(), m_state.snake.cend(),
                       [x, y](const SnakeSegment &segment) { return segment.x == x && segment.y == y; });
}

void SnakeGame::placeSnack()
{
    // Snacks only ever land in columns and rows 0 to 8. Once the snake covers all of them, drawing again
    // would never end, so the game ends instead.
    constexpr int snackRange = boardSize - 1;
    bool anyFree = false;
    for (int x = 0; x < snackRange && !anyFree; ++x) {
        for (int y = 0; y < snackRange && !anyFree; ++y)
            anyFree = !snakeCovers(x, y);
    }
    if (!anyFree) {
        endGame(QStringLiteral("Das Spielfeld ist voll!"));
        return;
    }

    for (;;) {
        const int x = randBetween(snackRange);
        const int y = randBetween(snackRange);
        if (!snakeCovers(x, y)) {
            m_state.snacks.append(Snack{.x = x, .y = y});
            return;
        }
    }
}

void SnakeGame::move()
{
    QList<SnakeSegment> &snake = m_state.snake;
    if (snake.isEmpty())
        return;

    for (qsizetype i = snake.size() - 1; i > 0; --i) {
        snake[i].x = snake[i - 1].x;
        snake[i].y = snake[i - 1].y;
        snake[i].direction = snake[i - 1].direction;
    }

    SnakeSegment &head = snake.first();
    if (!m_state.directionQueue.isEmpty())
        head.direction = m_state.directionQueue.takeFirst();
    stepSegment(head, 1);

    const int headX = head.x;
    const int headY = head.y;
    const qsizetype eaten =
        m_state.snacks.removeIf([headX, headY](const Snack &snack) { return snack.x == headX && snack.y == headY; });
    if (eaten > 0) {
        ++m_state.score;
        SnakeSegment grown = snake.last();
        grown.isHead = false;
        // The new tail end sits behind the old one.
        stepSegment(grown, -1);
        snake.append(grown);
    }

    if (headX < 0 || headY < 0 || headX >= boardSize || headY >= boardSize)
        endGame(QStringLiteral("Da war wohl eine Wand im Weg..."));

    // Runs after the wall test on purpose: when both hold, this reason is the one shown.
    for (const SnakeSegment &segment : std::as_const(snake)) {
        const auto onCell = std::count_if(snake.cbegin(), snake.cend(), [&segment](const SnakeSegment &other) {
            return other.x == segment.x && other.y == segment.y;
        });
        if (onCell > 1) {
            endGame(QStringLiteral("Man kann sich nicht selber essen!"));
            break;
        }
    }
}

void SnakeGame::endGame(const QString &text)
{
    m_state.gameOver = true;
    m_state.gameOverText = text;
}
