/*
 * Paints a fixed-size dot from one stored colour, which setColor() swaps before asking for a
 * repaint; the constructor leaves the tool tip empty until then.
 */
#include "components/color_dot.h"

#include <QPainter>

ColorDot::ColorDot(const QColor &color, int diameter, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(diameter, diameter);
}

void ColorDot::setColor(const QColor &color)
{
    m_color = color;
    setToolTip(color.name(QColor::HexArgb).toUpper());
    update();
}

void ColorDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(rect());
}
