#pragma once

class QPainter;
class QPixmap;
class QRectF;

// Scales `pixmap` to fill `target` completely and crops what sticks out, keeping the centre.
void drawCovering(QPainter &painter, const QRectF &target, const QPixmap &pixmap);
