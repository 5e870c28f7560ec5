/*
 * Multiplies whichever size the font carries, fractional points or rounded whole pixels, and
 * returns the changed copy.
 */
#include "components/font_scale.h"

#include <QtMath>

QFont fontScaledInItsUnit(const QFont &base, double factor)
{
    QFont font = base;
    // Qt reports -1 for the unit a font was not given, so just one branch applies.
    if (font.pointSizeF() > 0)
        font.setPointSizeF(font.pointSizeF() * factor);
    else if (font.pixelSize() > 0)
        font.setPixelSize(qRound(font.pixelSize() * factor));
    return font;
}
