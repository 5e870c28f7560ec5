#pragma once

#include <functional>

#include <QList>
#include <QSet>
#include <QString>

// Direction numbers; a number also turns the segment's picture by number x 90 degrees clockwise.
namespace directions {
inline constexpr int up = 0;
inline constexpr int right = 1;
inline constexpr int down = 2;
inline constexpr int left = 3;
} // namespace directions

struct SnakeSegment {
    int x = 0;
    int y = 0;
    int direction = directions::right;
    bool isHead = false;

    bool operator==(const SnakeSegment &) const = default;
};

struct Snack {
    int x = 0;
    int y = 0;

    bool operator==(const Snack &) const = default;
};

struct SnakeState {
    QList<SnakeSegment> snake; // head first
    QList<Snack> snacks;
    QSet<int> pressedKeys;     // Qt::Key values held down
    QList<int> directionQueue; // oldest first
    bool gameOver = false;
    QString gameOverText;
    int tickCount = 0;
    int score = 0;

    bool operator==(const SnakeState &) const = default;

    // Head at (5, 5) and one body segment at (4, 5), both facing right; the first step goes up.
    static SnakeState fresh();
};

// The rules of the hidden game on a board of 10 x 10 cells. It owns no timer: whoever shows the game
// calls `tick` every 250 ms and stops calling once `state().gameOver` is set.
class SnakeGame {
public:
    static constexpr int boardSize = 10;
    static constexpr int snackInterval = 15;

    // Returns a whole number from 0 to n - 1.
    using RandomSource = std::function<int(int n)>;

    // Without a source the system's generator is used, unseeded, so every game differs.
    explicit SnakeGame(RandomSource random = {}, SnakeState initial = SnakeState::fresh());

    const SnakeState &state() const { return m_state; }

    // A key already held does nothing, so holding an arrow queues one turn however long it is held.
    void keyPressed(int key);
    void keyReleased(int key);

    // One timer step: counts it, places a snack on every 15th step, then moves.
    void tick();

    void placeSnack();
    void move();

private:
    int randBetween(int n) const;
    bool snakeCovers(int x, int y) const;
    void endGame(const QString &text);

    RandomSource m_random;
    SnakeState m_state;
};
