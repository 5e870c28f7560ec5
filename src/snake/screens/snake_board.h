#pragma once

#include <QPixmap>
#include <QWidget>

#include "snake/game/snake_game.h"

// Draws the 10 x 10 board of a game; it holds no game data of its own.
class SnakeBoard : public QWidget {
    Q_OBJECT

public:
    explicit SnakeBoard(const SnakeGame &game, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const SnakeGame &m_game;
    QPixmap m_grass;
    QPixmap m_head;
    QPixmap m_body;
    QPixmap m_apple;
};
