#include "components/busy_indicator.h"

#include <QPainter>
#include <QVariantAnimation>

#include "components/theme.h"

BusyIndicator::BusyIndicator(int diameter, QWidget *parent)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setObjectName(QStringLiteral("busyIndicator"));
    setFixedSize(diameter, diameter);
    m_spin = new QVariantAnimation(this);
    m_spin->setStartValue(0.0);
    m_spin->setEndValue(360.0);
    m_spin->setDuration(1100);
    m_spin->setLoopCount(-1);
    connect(m_spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
}

void BusyIndicator::setColor(const QColor &color)
{
    m_color = color;
    update();
}

QSize BusyIndicator::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void BusyIndicator::showEvent(QShowEvent *event)
{
    m_spin->start();
    QWidget::showEvent(event);
}

void BusyIndicator::hideEvent(QHideEvent *event)
{
    m_spin->stop();
    QWidget::hideEvent(event);
}

void BusyIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = qMax(3.0, m_diameter / 10.0);
    const QRectF circle = QRectF(rect()).adjusted(pen, pen, -pen, -pen);
    QColor track = m_color.isValid() ? m_color : themeColors().primary;
    track.setAlphaF(0.15);
    painter.setPen(QPen(track, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawEllipse(circle);
    QColor arc = m_color.isValid() ? m_color : themeColors().primary;
    painter.setPen(QPen(arc, pen, Qt::SolidLine, Qt::RoundCap));
    // The arc breathes while it turns, which reads as progress rather than a stuck wheel.
    const qreal span = 70 + 120 * (0.5 + 0.5 * qSin(qDegreesToRadians(m_angle * 2)));
    painter.drawArc(circle, qRound(-m_angle * 16), qRound(span * 16));
}
