#include "components/stroke_widget.h"

#include <QMouseEvent>
#include <QTouchEvent>

StrokeWidget::StrokeWidget(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_AcceptTouchEvents);
}

void StrokeWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        strokeBegin(event->position());
}

void StrokeWidget::mouseMoveEvent(QMouseEvent *event)
{
    strokeMove(event->position());
}

void StrokeWidget::mouseReleaseEvent(QMouseEvent *)
{
    strokeEnd();
}

bool StrokeWidget::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd: {
        auto *touch = static_cast<QTouchEvent *>(event);
        if (!touch->points().isEmpty()) {
            const QPointF point = touch->points().first().position();
            if (event->type() == QEvent::TouchBegin)
                strokeBegin(point);
            else
                strokeMove(point);
        }
        if (event->type() == QEvent::TouchEnd)
            strokeEnd();
        event->accept();
        return true;
    }
    default:
        return QWidget::event(event);
    }
}
