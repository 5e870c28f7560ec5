#pragma once

class QPainter;
class QPainterPath;
class QRectF;

// The round ground a user's avatar stands on: a smooth circle filling `area` in the theme's primary
// colour. The returned path is its edge, for cutting the user's picture to it.
QPainterPath paintAvatarCircle(QPainter &painter, const QRectF &area);
