#pragma once

#include <QWidget>

class QPointF;

// A widget drawn on with one pointer at a time: the left mouse button or the first touch point. A
// press begins a stroke, every move continues it, and lifting the pointer ends it; the subclass says
// what a stroke draws.
class StrokeWidget : public QWidget {
    Q_OBJECT

public:
    explicit StrokeWidget(QWidget *parent = nullptr);

protected:
    virtual void strokeBegin(const QPointF &point) = 0;
    virtual void strokeMove(const QPointF &point) = 0;
    virtual void strokeEnd() = 0;

    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool event(QEvent *event) override;
};
