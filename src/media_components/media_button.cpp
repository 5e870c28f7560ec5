/*
 * Lays out and paints a button that shows an icon, optionally followed by a label. The setters
 * store a value and ask for a repaint; setIconSize also announces new geometry, because sizeHint
 * is computed from the icon size. sizeHint and paintContent both allow 12 pixels between icon and
 * label, so that gap must change in both together.
 */
#include "media_components/media_button.h"

#include <QPainter>

#include "components/theme.h"

MediaButton::MediaButton(AnyIcon icon, const QString &text, QWidget *parent)
    : KitButton(parent)
    , m_icon(icon)
{
    setText(text);
    setRadius(8);
}

void MediaButton::setIcon(AnyIcon icon)
{
    m_icon = icon;
    update();
}

void MediaButton::setForeground(const QColor &color)
{
    m_foreground = color;
    update();
}

void MediaButton::setIconSize(int size)
{
    m_iconSize = size;
    updateGeometry();
    update();
}

void MediaButton::setFixedButtonSize(int width, int height)
{
    // The size given is that of the visible button; the margin is added on both sides, so 48 x 48
    // makes a widget of 48 + 2 * outerMargin each way.
    setFixedSize(width + 2 * outerMargin, height + 2 * outerMargin);
}

QSize MediaButton::sizeHint() const
{
    const int textWidth = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(text()) + 12;
    return {m_iconSize + textWidth + 40 + 2 * outerMargin, 40 + 2 * outerMargin};
}

void MediaButton::paintContent(QPainter &painter, const QRectF &inner)
{
    QColor foreground = m_foreground;
    if (!foreground.isValid())
        foreground = Theme::instance().isDark() ? QColor(Qt::white) : QColor(Qt::black);
    // Comes last so that being disabled overrides even a colour set with setForeground.
    if (!isEnabled())
        foreground = themeColors().onDisabled;

    const QPixmap icon = std::visit(
        [&](auto kind) {
            if constexpr (std::is_same_v<decltype(kind), IconKind>)
                return kitPixmap(kind, foreground, m_iconSize, devicePixelRatioF());
            else
                return mediaPixmap(kind, foreground, m_iconSize, devicePixelRatioF());
        },
        m_icon);

    const int textWidth = text().isEmpty() ? 0 : painter.fontMetrics().horizontalAdvance(text()) + 12;
    // Capped at the inner width so that the icon never starts left of `inner`. With 100 pixels, a
    // 22 pixel icon and a 200 pixel label, 234 becomes 100 and the label is elided to the
    // remaining 66.
    const double contentWidth = std::min<double>(m_iconSize + textWidth, inner.width());
    const double left = inner.center().x() - contentWidth / 2;
    painter.drawPixmap(QPointF(left, inner.center().y() - m_iconSize / 2.0), icon);
    if (!text().isEmpty()) {
        painter.setPen(foreground);
        const QRectF textRect(left + m_iconSize + 12, inner.top(), inner.right() - left - m_iconSize - 12,
                              inner.height());
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                         painter.fontMetrics().elidedText(text(), Qt::ElideRight, int(textRect.width())));
    }
}
