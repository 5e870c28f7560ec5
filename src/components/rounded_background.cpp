/*
 * Fills a box with one path that runs clockwise from the top left, a straight edge and a quarter
 * arc at a time.
 */
#include "components/rounded_background.h"

#include <QColor>
#include <QPainter>
#include <QPainterPath>

void paintRoundedBackground(QPainter &painter, const QRect &rect, double radius, const QColor &fill)
{
    // Corners that do not fit the box are dropped, as the style sheet drops them.
    if (radius <= 0 || 2 * radius > rect.width() || 2 * radius > rect.height()) {
        painter.fillRect(rect, fill);
        return;
    }
    // QRectF puts the right edge at x + width, where QRect gives one less: a box 100 wide from 0
    // ends at 100, not 99.
    const QRectF box(rect);
    const qreal r = radius;
    QPainterPath path;
    path.moveTo(box.x() + r, box.y());
    path.lineTo(box.right() - r, box.y());
    // Angles count anticlockwise from three o'clock, so 90 starts at the top and -90 sweeps
    // clockwise to the right side.
    path.arcTo(box.right() - 2 * r, box.y(), r * 2, r * 2, 90, -90);
    path.lineTo(box.right(), box.bottom() - r);
    path.arcTo(box.right() - 2 * r, box.bottom() - 2 * r, r * 2, r * 2, 0, -90);
    path.lineTo(box.x() + r, box.bottom());
    path.arcTo(box.x(), box.bottom() - 2 * r, r * 2, r * 2, 270, -90);
    path.lineTo(box.x(), box.y() + r);
    path.arcTo(box.x(), box.y(), r * 2, r * 2, 180, -90);
    // Keeps the antialiasing hint from staying on in the caller's painter.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(path, fill);
    painter.restore();
}
