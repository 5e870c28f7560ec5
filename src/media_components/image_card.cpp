/*
 * Shows one collected entry as a small tile and reports taps on it. The constructor sorts the
 * bytes once into PDF, empty or picture, and decodes only the last kind; painting and mouse
 * handling then rely on that result. The tile changes no list itself: it emits a signal for
 * deleting or opening, and its owner acts on it.
 */
#include "media_components/image_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "components/click_release.h"
#include "components/theme.h"
#include "media_components/media_button.h"
#include "media_components/pdf_bytes.h"
#include "platform/picture_bytes.h"

ImageCard::ImageCard(const QByteArray &bytes, QWidget *parent)
    : QWidget(parent)
    , m_bytes(bytes)
    , m_pdf(isPdfBytes(bytes))
{
    setObjectName(QStringLiteral("imageCard"));
    setFixedSize(cardWidth, cardHeight);
    // The pixmap stays null for a PDF, for an empty entry and for bytes that can't be decoded;
    // paintEvent picks its branch by that.
    if (!m_pdf && !m_bytes.isEmpty()) {
        loadPicture(m_picture, m_bytes);
        setCursor(Qt::PointingHandCursor);
    }
    setToolTip(m_pdf ? QStringLiteral("PDF") : QString());
    // An empty entry gets no button, so m_deleteButton stays null for it.
    if (!m_bytes.isEmpty()) {
        m_deleteButton = new MediaButton(IconKind::deleteForever, {}, this);
        m_deleteButton->setObjectName(QStringLiteral("deleteCardButton"));
        m_deleteButton->setToolTip(QStringLiteral("Entfernen"));
        m_deleteButton->setFill(QColor(255, 255, 255, 220));
        m_deleteButton->setForeground(themeColors().error);
        m_deleteButton->setIconSize(18);
        m_deleteButton->setRadius(14);
        m_deleteButton->setFixedButtonSize(28, 28);
        // Has to follow the sizing, as the position is worked out from the button's width: 28 on a
        // card of 120 gives x = 90.
        m_deleteButton->move(width() - m_deleteButton->width() - 2, 2);
        connect(m_deleteButton, &MediaButton::clicked, this, &ImageCard::deleteRequested);
    }
}

void ImageCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The inset of 1 leaves room for the outer half of the 1.5 wide border, which would otherwise
    // be cut at the widget's edge.
    const QRectF frame = QRectF(rect()).adjusted(1, 1, -1, -1);
    constexpr double radius = 20;

    if (!m_picture.isNull()) {
        QPainterPath clip;
        clip.addRoundedRect(frame, radius, radius);
        // The clip must be gone again before the border is drawn, or it would cut off the border's
        // outer half.
        painter.save();
        painter.setClipPath(clip);
        // Expanding fills the frame and lets the longer side stick out evenly. A 200 x 200 picture
        // in the 118 x 88 frame becomes 118 x 118 and loses 15 at the top and at the bottom.
        const QSizeF scaled = QSizeF(m_picture.size()).scaled(frame.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(frame.center() - QPointF(scaled.width() / 2, scaled.height() / 2), scaled);
        painter.drawPixmap(target, m_picture, QRectF());
        painter.restore();
    } else if (m_pdf) {
        const QPixmap icon = mediaPixmap(MediaIcon::pdf, QColor(0xd3, 0x2f, 0x2f), 40, devicePixelRatioF());
        painter.drawPixmap(QPointF(frame.center().x() - 20, frame.center().y() - 20), icon);
    } else {
        // An empty entry stands for a photo still to come; bytes that are no readable picture get the
        // picture symbol instead of a broken picture.
        const QColor muted = themeColors().muted;
        const QPixmap icon =
            mediaPixmap(m_bytes.isEmpty() ? MediaIcon::camera : MediaIcon::image, muted, 32, devicePixelRatioF());
        painter.drawPixmap(QPointF(frame.center().x() - 16, frame.center().y() - 16), icon);
    }

    QColor border = Theme::instance().isDark() ? QColor(Qt::white) : QColor(Qt::black);
    if (m_bytes.isEmpty())
        border = QColor(Qt::gray);
    QPen pen(border, 1.5, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(frame, radius, radius);
}

void ImageCard::mouseReleaseEvent(QMouseEvent *event)
{
    // A picture that could not be decoded still emits opened. Releases on a PDF or an empty entry
    // go on to QWidget.
    if (isClickRelease(this, event) && !m_bytes.isEmpty() && !m_pdf) {
        Q_EMIT opened();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}
