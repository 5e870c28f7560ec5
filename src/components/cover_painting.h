#pragma once

class QPainter;
class QPixmap;
class QRect;
class QRectF;

// Scales `pixmap` to fill `target` completely and crops what sticks out, keeping the centre.
void drawCovering(QPainter &painter, const QRectF &target, const QPixmap &pixmap);
// Draws `pixmap` in the middle of `target`, cut to it, as a label showing it centred draws it: a sign
// that is only looked at is drawn so by its list's table, without a label of its own.
void drawCentred(QPainter &painter, const QRect &target, const QPixmap &pixmap);
