#pragma once

#include <QColor>
#include <QPixmap>
#include <QString>

namespace home {

// Line icons of the start screens and the home screen, drawn for this program in the manner of the
// kit's icons. Widgets keep the kind and paint it in the colour current at paint time.
enum class HomeIcon {
    dashboard,
    calendarMonth,
    person,
    fileCopy,
    eventAvailable,
    shoppingBag,
    pointOfSale,
    receipt,
    dataset,
    repeat,
    settings,
    qrCode,
    code,
    notifications,
    expandMore,
    logout,
    error,
    warning,
    arrowBack,
    arrowForward,
    chevronLeft,
    chevronRight,
    close,
    menu,
    star,
    // Glyphs of the release notes.
    lock,
    newspaper,
    bug,
    palette,
    print,
    people,
    email,
    search,
    image,
    history,
    cloud,
    phone,
    euro,
    check,
    sparkle,
};

QPixmap homeIconPixmap(HomeIcon icon, const QColor &color, int size, qreal devicePixelRatio = 1.0);

// The icon drawn for a release note's glyph name ("bug_report", "lock" ...); glyphs without a drawing
// of their own share the sparkle.
HomeIcon noteGlyphIcon(const QString &glyph);

} // namespace home
