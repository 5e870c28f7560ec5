#include "components/cover_painting.h"

#include <QPainter>
#include <QPixmap>

void drawCovering(QPainter &painter, const QRectF &target, const QPixmap &pixmap)
{
    if (pixmap.isNull() || target.isEmpty())
        return;
    const QSizeF scaled = QSizeF(pixmap.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    const double factorX = pixmap.width() / scaled.width();
    const double factorY = pixmap.height() / scaled.height();
    const QRectF source((scaled.width() - target.width()) / 2 * factorX,
                        (scaled.height() - target.height()) / 2 * factorY, target.width() * factorX,
                        target.height() * factorY);
    painter.drawPixmap(target, pixmap, source);
}
