/*
 * Paints a checkable button as a pill whose look follows `isChecked()`; clicks, keys and the state
 * itself are left to QAbstractButton. The knob jumps between its two places, as nothing is
 * animated here.
 */
#include "offer_components/toggle_switch.h"

#include <QPainter>

#include "components/theme.h"

ToggleSwitch::ToggleSwitch(QWidget *parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QSize ToggleSwitch::sizeHint() const
{
    return {52, 32};
}

void ToggleSwitch::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors &c = themeColors();
    const QRectF track = QRectF(rect()).adjusted(2, 4, -2, -4);
    const double radius = track.height() / 2;
    painter.setPen(isChecked() ? Qt::NoPen : QPen(c.muted, 2));
    painter.setBrush(isChecked() ? c.primary : c.surface);
    painter.drawRoundedRect(track, radius, radius);
    // At the hinted 52 x 32 the track is 48 x 24: the knob measures 18 at x 29 when on, and 14 at
    // x 7 when off.
    const double knob = isChecked() ? track.height() - 6 : track.height() - 10;
    const double x = isChecked() ? track.right() - 3 - knob : track.left() + 5;
    painter.setPen(Qt::NoPen);
    painter.setBrush(isChecked() ? c.onPrimary : c.muted);
    painter.drawEllipse(QRectF(x, track.center().y() - knob / 2, knob, knob));
    // The ring lies 1.5 outside the track, within the margin left around it.
    if (hasFocus()) {
        painter.setPen(QPen(c.primary, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }
}
