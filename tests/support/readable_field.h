#pragma once

// Whether a field in a dialog's scrolled rows is drawn readable: as high as it asks to be and with its
// line of input inside what the rows' scroll area shows. Header-only: the test support library does not
// link the widgets.

#include <QString>
#include <QWidget>

#include "support/shown_whole.h"

// Empty when `field` has the height it asks for at its width and `input` (its line of text) is shown
// whole; otherwise what is wrong, in figures.
inline QString readableFieldFault(const QWidget *field, const QWidget *input)
{
    if (!field || !input)
        return QStringLiteral("no field");
    const int wanted = field->hasHeightForWidth() ? field->heightForWidth(field->width()) : field->sizeHint().height();
    if (field->height() < wanted)
        return QStringLiteral("the field is %1 high for %2 (size hint %3)")
            .arg(field->height())
            .arg(wanted)
            .arg(field->sizeHint().height());
    if (!shownWhole(input)) {
        const QRect whole(input->mapToGlobal(QPoint(0, 0)), input->size());
        const QRect shown = shownPart(input);
        return QStringLiteral("the input shows %1 of %2 px at y %3..%4")
            .arg(shown.height())
            .arg(whole.height())
            .arg(whole.top())
            .arg(whole.bottom());
    }
    return {};
}
