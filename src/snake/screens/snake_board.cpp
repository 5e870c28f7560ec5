/*
 * Paints a snake game in layers: grass over the whole widget, then the picture for each occupied
 * cell, then the grid lines on top. The widget keeps only a reference to the game, so the game
 * must outlive it. It reads the state afresh on each paint and does not listen for changes, so
 * whoever moves the game on must also ask for a repaint.
 */
#include "snake/screens/snake_board.h"

#include <QPainter>

#include "components/cover_painting.h"

SnakeBoard::SnakeBoard(const SnakeGame &game, QWidget *parent)
    : QWidget(parent)
    , m_game(game)
    , m_grass(QStringLiteral(":/assets/grass.jpg"))
    , m_head(QStringLiteral(":/assets/head.png"))
    , m_body(QStringLiteral(":/assets/body.png"))
    , m_apple(QStringLiteral(":/assets/apple.png"))
{
    setObjectName(QStringLiteral("snakeBoard"));
    // Qt no longer clears the background before a paint, so paintEvent has to cover every pixel
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SnakeBoard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    drawCovering(painter, rect(), m_grass);

    const SnakeState &state = m_game.state();
    // The cell size comes from the width alone, so the grid fits only a square widget. At 500
    // pixels and 10 cells a side a cell is 50 wide, and index 23 is column 3, row 2.
    const double cell = width() / double(SnakeGame::boardSize);
    for (int i = 0; i < SnakeGame::boardSize * SnakeGame::boardSize; ++i) {
        const int column = i % SnakeGame::boardSize;
        const int row = i / SnakeGame::boardSize;
        const QRectF cellRect(column * cell, row * cell, cell, cell);

        // The snake is looked up before the snacks, so a cell holding both shows the snake.
        const auto segment = std::find_if(state.snake.cbegin(), state.snake.cend(),
                                          [&](const SnakeSegment &s) { return s.x == column && s.y == row; });
        if (segment != state.snake.cend()) {
            painter.save();
            painter.translate(cellRect.center());
            // The origin now lies in the cell's centre, so the picture turns in place; direction 1
            // is a quarter turn clockwise.
            painter.rotate(segment->direction * 90.0);
            // An empty source rectangle makes Qt draw the whole picture.
            painter.drawPixmap(QRectF(-cell / 2, -cell / 2, cell, cell), segment->isHead ? m_head : m_body, QRectF());
            painter.restore();
        } else if (std::any_of(state.snacks.cbegin(), state.snacks.cend(),
                               [&](const Snack &snack) { return snack.x == column && snack.y == row; })) {
            painter.drawPixmap(cellRect, m_apple, QRectF());
        }
    }

    painter.setPen(QPen(QColor(255, 255, 255, 128), 1));
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < SnakeGame::boardSize * SnakeGame::boardSize; ++i) {
        const int column = i % SnakeGame::boardSize;
        const int row = i / SnakeGame::boardSize;
        // The half-pixel inset keeps the one-pixel line inside its own cell: a 50-pixel cell at
        // column 0 is outlined from 0.5 to 49.5.
        painter.drawRect(QRectF(column * cell + 0.5, row * cell + 0.5, cell - 1, cell - 1));
    }
}
