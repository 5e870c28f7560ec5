#pragma once

class QColor;
class QPainter;
class QRect;

// Fills `rect` with rounded corners of `radius` as a style sheet's background with a border radius
// fills a widget (an antialiased path, not a clip): an element that is only looked at and drawn without
// its widget looks as its widget with that style sheet did.
void paintRoundedBackground(QPainter &painter, const QRect &rect, double radius, const QColor &fill);
