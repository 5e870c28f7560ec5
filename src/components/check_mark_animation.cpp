#include "components/check_mark_animation.h"

#include <QPainter>
#include <QPainterPath>

#include "components/theme.h"

CheckMarkAnimation::CheckMarkAnimation(int durationMs, QWidget *parent)
    : QWidget(parent)
{
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    m_animation.setDuration(durationMs);
    m_animation.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_progress = value.toReal();
        update();
    });
}

void CheckMarkAnimation::start()
{
    m_animation.stop();
    m_progress = 0;
    m_animation.start();
}

void CheckMarkAnimation::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = qMin(width(), height()) * 0.8;
    const QRectF circle((width() - side) / 2, (height() - side) / 2, side, side);
    const QColor green = Theme::instance().colors().success;
    const qreal ring = qMin(1.0, m_progress / 0.6);
    painter.setPen(QPen(green, side / 14, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(circle, 90 * 16, int(-360 * 16 * ring));
    if (m_progress <= 0.5)
        return;
    const qreal tick = qMin(1.0, (m_progress - 0.5) / 0.5);
    QPainterPath path;
    const QPointF a = circle.topLeft() + QPointF(side * 0.28, side * 0.52);
    const QPointF b = circle.topLeft() + QPointF(side * 0.44, side * 0.68);
    const QPointF c = circle.topLeft() + QPointF(side * 0.74, side * 0.36);
    path.moveTo(a);
    path.lineTo(b);
    path.lineTo(c);
    painter.setPen(QPen(green, side / 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const qreal length = path.length() * tick;
    QPainterPath partial;
    partial.moveTo(a);
    const qreal first = QLineF(a, b).length();
    if (length <= first) {
        partial.lineTo(a + (b - a) * (length / first));
    } else {
        partial.lineTo(b);
        partial.lineTo(b + (c - b) * ((length - first) / QLineF(b, c).length()));
    }
    painter.drawPath(partial);
}
