#include "components/avatar_circle.h"

#include <QPainter>
#include <QPainterPath>

#include "components/theme.h"

QPainterPath paintAvatarCircle(QPainter &painter, const QRectF &area)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(area);
    painter.fillPath(circle, themeColors().primary);
    return circle;
}
