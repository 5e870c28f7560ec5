#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

// Line icons of the picture screens that the kit does not draw, in the kit's manner.
enum class MediaIcon {
    folder,
    camera,
    pdf,
    image,
    send,
    arrowForward,
    photoLibrary,
};

QPixmap mediaPixmap(MediaIcon kind, const QColor &color, int size, qreal devicePixelRatio = 1.0);
QIcon mediaIcon(MediaIcon kind, const QColor &color);
