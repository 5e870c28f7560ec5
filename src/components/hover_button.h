#pragma once

#include <QAbstractButton>

// The kit's buttons paint a hover shade and a focus ring; this tracks what they need for it: whether the
// pointer is over the button, and whether its focus came by keyboard (the ring shows only then).
class HoverButton : public QAbstractButton {
    Q_OBJECT

public:
    using QAbstractButton::QAbstractButton;

protected:
    bool isHovered() const { return m_hovered; }
    bool showsFocusRing() const { return hasFocus() && m_keyboardFocus; }

    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    bool m_hovered = false;
    bool m_keyboardFocus = false;
};
