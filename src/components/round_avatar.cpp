#include "components/round_avatar.h"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

#include "components/theme.h"

namespace {

// The primary-coloured circle filling the avatar; the painter clips to it when there is a picture.
void paintAvatarGround(QPainter &painter, const QWidget *avatar, bool clipToCircle)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath circle;
    circle.addEllipse(QRectF(avatar->rect()));
    painter.fillPath(circle, themeColors().primary);
    if (clipToCircle)
        painter.setClipPath(circle);
}

void paintAvatarInitials(QPainter &painter, const QWidget *avatar, const QString &initials, const QFont &font)
{
    painter.setPen(Qt::white);
    painter.setFont(font);
    painter.drawText(avatar->rect(), Qt::AlignCenter, initials);
}

} // namespace

void paintRoundAvatar(QWidget *avatar, const QPixmap &picture, const QString &initials, const QFont &initialsFont)
{
    QPainter painter(avatar);
    paintAvatarGround(painter, avatar, !picture.isNull());
    if (picture.isNull()) {
        paintAvatarInitials(painter, avatar, initials, initialsFont);
        return;
    }
    // Scaled in device pixels to cover the circle, so that the picture stays sharp on a dense screen.
    const qreal ratio = avatar->devicePixelRatioF();
    const QPixmap covered =
        picture.scaled(avatar->size() * ratio, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    const QSizeF shown = QSizeF(covered.size()) / ratio;
    painter.drawPixmap(
        QRectF(QPointF((avatar->width() - shown.width()) / 2, (avatar->height() - shown.height()) / 2), shown), covered,
        QRectF(covered.rect()));
}
