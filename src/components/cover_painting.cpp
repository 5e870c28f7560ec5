/*
 * Both functions fit a pixmap into a rectangle around its centre: one scales it to cover, the
 * other keeps its size.
 */
#include "components/cover_painting.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

// Works out which part of the pixmap to show instead of scaling it first. A 400 by 200 pixmap for
// a 100 by 100 target would scale to 200 by 100; the factor 2 leads back to the source square of
// 200 starting at x = 100.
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

void drawCentred(QPainter &painter, const QRect &target, const QPixmap &pixmap)
{
    const qreal scale = pixmap.devicePixelRatio();
    const QRect aligned =
        QStyle::alignedRect(QGuiApplication::layoutDirection(), Qt::AlignCenter, pixmap.size() / scale, target);
    const QRect shown = aligned.intersected(target);
    painter.drawPixmap(shown.x(), shown.y(), pixmap, shown.x() - aligned.x(), shown.y() - aligned.y(),
                       qRound(shown.width() * scale), qRound(shown.height() * scale));
}
