#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

class QLabel;

// The kit's own line icons, drawn for this program. Widgets keep the kind and paint it in the colour
// current at paint time, so a theme change recolours them without rebuilding anything.
enum class IconKind {
    add,
    arrowBack,
    chevronLeft,
    chevronRight,
    menu,
    search,
    upload,
    download,
    update,
    deleteForever,
    edit,
    cancel,
    close,
    save,
    checkBox,
    checkBoxBlank,
    help,
    visibility,
    visibilityOff,
    check,
    euro,
    receipt,
    build,
    people,
    print,
    creditCard,
    cash,
    calendar,
    settings,
    inventory,
    backspace,
    info,
    warning,
    store,
    network,
    devices,
    send,
    shoppingBag,
    contentCopy,
    repeat,
    pointOfSale,
    checklist,
};

QPixmap kitPixmap(IconKind kind, const QColor &color, int size, qreal devicePixelRatio = 1.0);

// The sign beside a chosen customer: a shop for a business customer, a person otherwise, with the tip
// saying which.
void showCustomerKind(QLabel *sign, bool business, const QColor &color);

// Renders one of our line drawings (SVG elements on a 24 x 24 grid, stroked in `color`; "C" fills in
// `color`, "W" in white). Every icon set of the program draws through here, cached per drawing.
QPixmap lineDrawingPixmap(const char *drawing, const QColor &color, int size, qreal devicePixelRatio = 1.0);
QIcon lineDrawingIcon(const char *drawing, const QColor &color);
QIcon kitIcon(IconKind kind, const QColor &color);
