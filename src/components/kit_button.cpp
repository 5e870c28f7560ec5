/*
 * Paints a rounded button in layers: shadow, fill, border or focus ring, then the subclass's
 * content on top. The setters only store a value and schedule a repaint; paintEvent combines these
 * values with the theme and the button's current state.
 */
#include "components/kit_button.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

#include "components/style.h"
#include "components/theme.h"

KitButton::KitButton(QWidget *parent)
    : HoverButton(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
}

void KitButton::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void KitButton::setBorderColor(const QColor &color)
{
    m_borderColor = color;
    update();
}

void KitButton::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void KitButton::setElevation(int elevation)
{
    m_elevation = elevation;
    update();
}

void KitButton::setBorderStrength(qreal strength)
{
    m_borderStrength = strength;
    update();
}

void KitButton::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && showsFocusRing()) {
        // A held key clicks once, but its repeats are accepted too, so they do not travel on to
        // the parent.
        if (!event->isAutoRepeat())
            animateClick();
        event->accept();
        return;
    }
    HoverButton::keyPressEvent(event);
}

QColor KitButton::fill() const
{
    return m_fill.isValid() ? m_fill : panelColor();
}

void KitButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Shifted up by one pixel to leave more room below: a 100 x 40 button gets a 94 x 34 box with
    // 2 above and 4 below.
    const QRectF box = QRectF(rect()).adjusted(outerMargin, outerMargin - 1, -outerMargin, -outerMargin - 1);
    if (m_elevation > 0 && isEnabled())
        paintElevation(painter, box, m_radius, isDown() ? 1 : m_elevation, Qt::black);

    QColor background = fill();
    // The order matters: disabled wins over pressed, and pressed over hovered.
    if (!isEnabled())
        background = themeColors().disabled;
    else if (isDown())
        background = Theme::darken(background, 0.9);
    else if (isHovered())
        background =
            Theme::instance().isDark() ? Theme::mix(background, Qt::white, 0.07) : Theme::darken(background, 0.96);
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(box, m_radius, m_radius);

    QColor border = m_borderColor;
    if (border.isValid() && border.alpha() > 0 && m_borderStrength > 0) {
        // Scales the colour's own alpha, so a half-transparent border at strength 0.5 is drawn at
        // a quarter.
        border.setAlphaF(border.alphaF() * m_borderStrength);
        painter.setPen(QPen(border, 2));
        painter.setBrush(Qt::NoBrush);
        // The pen is centred on its path, so an inset of 1 keeps a 2 wide line inside the box.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), m_radius - 1, m_radius - 1);
    } else if (showsFocusRing()) {
        QColor ring = themeColors().primary;
        ring.setAlpha(140);
        painter.setPen(QPen(ring, 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), m_radius - 1, m_radius - 1);
    }
    paintContent(painter, box);
}
