#pragma once

// Whether a widget is seen whole, as a user sees it. Header-only: the test support library does not
// link the widgets.

#include <QRect>
#include <QWidget>

// The part of `widget` its window shows, in global coordinates: its rectangle cut by each parent's (a
// scroll area's viewport, the window's edge).
inline QRect shownPart(const QWidget *widget)
{
    QRect shown(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    for (const QWidget *parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
        shown &= QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        if (parent->isWindow())
            break;
    }
    return shown;
}

// Whether `widget` is there, visible, and nothing of it is cut by a parent.
inline bool shownWhole(const QWidget *widget)
{
    if (!widget)
        return false;
    const QRect whole(widget->mapToGlobal(QPoint(0, 0)), widget->size());
    return widget->isVisible() && !whole.isEmpty() && shownPart(widget) == whole;
}

// Whether `widget` is shown whole on `screen` (global coordinates): nothing of it cut by a parent or the
// screen's edge.
inline bool shownWholeOn(const QWidget *widget, const QRect &screen)
{
    return shownWhole(widget) && screen.contains(QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()));
}
