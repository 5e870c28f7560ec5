#include "components/surface_card.h"

#include <QPainter>
#include <QPainterPath>

#include "components/theme.h"

SurfaceCard::SurfaceCard(qreal radius, bool outlined, QWidget *parent)
    : QWidget(parent)
    , m_radius(radius)
    , m_outlined(outlined)
{
}

void SurfaceCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in, so that the outline's line lies wholly inside the card.
    const QRectF box = m_outlined ? QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5) : QRectF(rect());
    QPainterPath path;
    path.addRoundedRect(box, m_radius, m_radius);
    painter.fillPath(path, themeColors().surface);
    if (m_outlined) {
        painter.setPen(QPen(themeColors().outline, 1));
        painter.drawPath(path);
    }
}
