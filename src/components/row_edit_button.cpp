/*
 * Renders the pencil and its optional badge into one pixmap, and renders it anew whenever the
 * badge or the palette changes.
 */
#include "components/row_edit_button.h"

#include <QEvent>
#include <QPainter>

#include "components/icons.h"

RowEditButton::RowEditButton(bool accent, int size, int iconSize, QWidget *parent)
    : QToolButton(parent)
    , m_accent(accent)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(size, size);
    setIconSize(QSize(iconSize, iconSize));
    // Comes after `setIconSize`, because `drawIcon` takes the pencil's side from the icon size.
    drawIcon();
}

void RowEditButton::setBadge(bool badge)
{
    if (badge == m_badge)
        return;
    m_badge = badge;
    drawIcon();
}

void RowEditButton::changeEvent(QEvent *event)
{
    // The ink is baked into the pixmap, so a new palette would otherwise leave the old colour
    // showing.
    if (event->type() == QEvent::PaletteChange)
        drawIcon();
    QToolButton::changeEvent(event);
}

void RowEditButton::drawIcon()
{
    const int side = iconSize().width();
    const QColor ink = palette().color(m_accent ? QPalette::Link : QPalette::ButtonText);
    QPixmap icon = kitPixmap(IconKind::edit, ink, side, devicePixelRatioF());
    if (m_badge) {
        QPainter painter(&icon);
        painter.setRenderHint(QPainter::Antialiasing);
        // The top right corner in logical pixels: for a side of 20 the badge covers x 10 to 20 and
        // y 0 to 10. It is painted after the pencil and so covers it there.
        const QRectF badge(side - 10, 0, 10, 10);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xFFFFC107u));
        painter.drawEllipse(badge);
        painter.drawPixmap(badge.toRect(), kitPixmap(IconKind::warning, Qt::black, 10, icon.devicePixelRatio()));
    }
    setIcon(QIcon(icon));
}
