#pragma once

#include <QTimer>
#include <QWidget>

#include "snake/game/snake_game.h"

class QLabel;
class QPushButton;
class QToolButton;
class SnakeBoard;

// The hidden game as a full page. Every page starts a fresh game; nothing is kept after it is left.
class Snake : public QWidget {
    Q_OBJECT

public:
    static constexpr int tickMilliseconds = 250;

    explicit Snake(QWidget *parent = nullptr, SnakeGame::RandomSource random = {});

    const SnakeGame &game() const { return m_game; }
    bool isRunning() const { return m_timer.isActive(); }

Q_SIGNALS:
    // The back arrow or "Zurück an die Arbeit" was pressed; whoever showed the page removes it.
    void leaveRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    void startTicking();
    void pause();
    void onTick();
    void render();
    void layoutChildren();

    SnakeGame m_game;
    QTimer m_timer;
    QPixmap m_background;
    SnakeBoard *m_board = nullptr;
    QWidget *m_controls = nullptr;
    QPushButton *m_playButton = nullptr;
    QPushButton *m_pauseButton = nullptr;
    QLabel *m_scoreLabel = nullptr;
    QToolButton *m_backButton = nullptr;
    QWidget *m_gameOverOverlay = nullptr;
    QLabel *m_gameOverTextLabel = nullptr;
};

// Lays a fresh game over the whole window of `parent`, with the keyboard focus, and removes it when
// the player leaves. Whatever was shown below stays as it was.
Snake *showSnakeGame(QWidget *parent);
