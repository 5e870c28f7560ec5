#pragma once

// How well what a widget draws stands out from what it is drawn on, measured on a picture of it as the
// eye meets it. Header-only: the test support library does not link the widgets.

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QHash>
#include <QImage>
#include <QRect>

// The contrast ratio of two opaque colours after WCAG: 1 for the same colour, 21 for black on white.
// Text reads well from 4.5 on, large text and drawings from 3.
inline double contrastRatio(const QColor &first, const QColor &second)
{
    const auto luminance = [](const QColor &colour) {
        const auto linear = [](double channel) {
            return channel <= 0.03928 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// The strongest contrast any pixel of `area` (in device-independent pixels of `picture`) has against
// `ground`: the ink of a text or a drawing at its darkest (or lightest) against what it lies on. An area
// where nothing stands out gives about 1.
inline double inkContrast(const QImage &picture, const QRect &area, const QColor &ground)
{
    const qreal ratio = picture.devicePixelRatio();
    const QRect pixels = QRect((area.topLeft() * ratio), (area.size() * ratio)) & picture.rect();
    double strongest = 1;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x)
            strongest = std::max(strongest, contrastRatio(picture.pixelColor(x, y), ground));
    }
    return strongest;
}

// The smallest rectangle (in pixels of `picture`, divided by its device pixel ratio) around the pixels
// of `area` that stand out from `ground` by at least `least`: how large a drawing appears. Empty where
// nothing stands out.
inline QRect inkBounds(const QImage &picture, const QRect &area, const QColor &ground, double least = 2)
{
    const qreal ratio = picture.devicePixelRatio();
    const QRect pixels = QRect((area.topLeft() * ratio), (area.size() * ratio)) & picture.rect();
    QRect bounds;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            if (contrastRatio(picture.pixelColor(x, y), ground) >= least)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds.isEmpty() ? QRect() : QRect(bounds.topLeft() / ratio, bounds.size() / ratio);
}

// The colour most pixels of `area` (in device-independent pixels of `picture`) have: what the area is
// filled with, around whatever is drawn on it.
inline QColor groundColour(const QImage &picture, const QRect &area)
{
    const qreal ratio = picture.devicePixelRatio();
    const QRect pixels = QRect((area.topLeft() * ratio), (area.size() * ratio)) & picture.rect();
    QHash<QRgb, int> counts;
    QRgb most = 0;
    int mostCount = 0;
    for (int y = pixels.top(); y <= pixels.bottom(); ++y) {
        for (int x = pixels.left(); x <= pixels.right(); ++x) {
            const QRgb pixel = picture.pixel(x, y);
            const int count = ++counts[pixel];
            if (count > mostCount) {
                mostCount = count;
                most = pixel;
            }
        }
    }
    return QColor::fromRgba(most);
}

// A filled element's fill (the colour most of `area` has) and how well what is drawn on it, a button's
// label and icon, stands out from it at its strongest. `area` should leave out the element's edge: a
// shadow or the ground beside rounded corners stands out too.
inline std::pair<QColor, double> inkOnFill(const QImage &picture, const QRect &area)
{
    const QColor fill = groundColour(picture, area);
    return {fill, inkContrast(picture, area, fill)};
}
