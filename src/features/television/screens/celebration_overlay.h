#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QWidget>

namespace television {

// The celebration over the display when a job was counted: a veil, confetti falling over the whole
// window and, in the middle at half the window's width and height, a document that gets its tick.
// Drawn for a progress from 0 to 1 that the page's animation drives; input passes through it.
class CelebrationOverlay : public QWidget {
    Q_OBJECT

public:
    explicit CelebrationOverlay(QWidget *parent = nullptr);

    void setProgress(double progress);
    double progress() const { return m_progress; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Piece {
        double x;     // share of the width where it starts
        double delay; // share of the run before it appears
        double speed; // heights per run
        double sway;  // share of the width it swings
        double spin;  // turns per run
        QColor color;
        bool round;
    };

    void paintDocument(QPainter &painter, const QRectF &area) const;

    QList<Piece> m_pieces;
    double m_progress = 0;
};

} // namespace television
