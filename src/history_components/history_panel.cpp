#include "history_components/history_panel.h"

#include <QPainter>

#include "components/style.h"

HistoryPanel::HistoryPanel(bool dimmed, QWidget *parent)
    : QFrame(parent)
    , m_dimmed(dimmed)
{
    setMinimumHeight(53);
}

QColor HistoryPanel::fill() const
{
    QColor colour = m_fill.isValid() ? m_fill : panelColor();
    if (m_dimmed)
        colour.setAlphaF(colour.alphaF() * 0.8);
    return colour;
}

void HistoryPanel::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void HistoryPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill());
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
}
