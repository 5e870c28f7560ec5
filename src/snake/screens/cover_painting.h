#pragma once

#include <QPainter>
#include <QPixmap>

// The offer cards have a drawCovering of their own; the namespace keeps the two apart across libraries.
namespace snake {

// Scales `pixmap` to fill `target` completely and crops what sticks out, keeping the centre.
inline void drawCovering(QPainter &painter, const QRectF &target, const QPixmap &pixmap)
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

} // namespace snake
