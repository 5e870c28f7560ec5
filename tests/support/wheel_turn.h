#pragma once

// The mouse wheel as the window system hands it to the program. Header-only: the test support library
// does not link the widgets.
//
// A wheel event from the window system goes to the widget under the pointer and, while no widget
// takes it, on to its parents, until the window; QApplication does that only for events that came from
// the window system. QApplication::sendEvent delivers to the one widget it is given: a test built on it
// never sees the page behind a control scroll, nor a wheel that a filter stopped on its way.

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>

// Turns the wheel by `notches` (positive: away from the user, which scrolls up or left) with the
// pointer at the global point `global` over `window`. Returns the widget that took the turn, or null
// when none did (or a modal window blocks `window`).
inline QWidget *turnWheelAt(QWidget *window, QPoint global, int notches, Qt::Orientation orientation = Qt::Vertical)
{
    window = window->window();
    if (QWidget *modal = QApplication::activeModalWidget(); modal && modal != window)
        return nullptr;
    QWidget *root = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : window;
    QWidget *target = root->childAt(root->mapFromGlobal(global));
    if (!target)
        target = root;
    // A widget that takes the focus from the wheel gets it first.
    for (QWidget *candidate = target; candidate; candidate = candidate->parentWidget()) {
        if (candidate->isEnabled() && (candidate->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus &&
            candidate->rect().contains(candidate->mapFromGlobal(global))) {
            candidate->setFocus(Qt::MouseFocusReason);
            break;
        }
        if (candidate->isWindow())
            break;
    }
    const QPoint delta = orientation == Qt::Vertical ? QPoint(0, 120 * notches) : QPoint(120 * notches, 0);
    QPointF local = target->mapFromGlobal(QPointF(global));
    for (QWidget *widget = target; widget; widget = widget->parentWidget()) {
        QWheelEvent event(local, QPointF(global), QPoint(), delta, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        const bool handled = QApplication::sendEvent(widget, &event);
        if (handled && event.isAccepted())
            return widget;
        if (widget->isWindow() || widget->testAttribute(Qt::WA_NoMousePropagation))
            break;
        local += widget->pos();
    }
    return nullptr;
}

// The same with the pointer on the middle of `widget`, over its window.
inline QWidget *turnWheelOver(QWidget *widget, int notches, Qt::Orientation orientation = Qt::Vertical)
{
    return turnWheelAt(widget->window(), widget->mapToGlobal(widget->rect().center()), notches, orientation);
}
