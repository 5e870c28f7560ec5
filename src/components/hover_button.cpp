/*
 * Records hover and the way focus arrived, then passes each event on to QAbstractButton. Hover
 * changes request a repaint themselves.
 */
#include "components/hover_button.h"

#include <QFocusEvent>

void HoverButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void HoverButton::focusInEvent(QFocusEvent *event)
{
    // Focus by click, shortcut or program call leaves the flag false, so no ring shows.
    m_keyboardFocus = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason;
    QAbstractButton::focusInEvent(event);
}

void HoverButton::focusOutEvent(QFocusEvent *event)
{
    m_keyboardFocus = false;
    QAbstractButton::focusOutEvent(event);
}

void HoverButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
