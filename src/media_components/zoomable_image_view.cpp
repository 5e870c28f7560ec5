/*
 * Draws one pixmap, or a message in its place, and lets the mouse zoom and pan it. The whole view
 * state is a zoom factor relative to the fitted size and an offset of the picture's centre from
 * the widget's centre. Wheel and double click go through setZoom or resetZoom, dragging writes the
 * offset directly, and imageRect derives the painted rectangle from both. Whatever changes the
 * offset must clamp it afterwards and request a repaint.
 */
#include "media_components/zoomable_image_view.h"

#include <cmath>

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

ZoomableImageView::ZoomableImageView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("zoomableImageView"));
    // Without tracking, move events arrive only while a button is held, which is all that dragging
    // needs.
    setMouseTracking(false);
}

void ZoomableImageView::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    // Pixmap and message exclude each other: each setter clears the other's value, then returns to
    // the fitted view.
    m_message.clear();
    resetZoom();
}

void ZoomableImageView::setMessage(const QString &message)
{
    m_message = message;
    m_pixmap = QPixmap();
    resetZoom();
}

void ZoomableImageView::resetZoom()
{
    m_zoom = 1.0;
    m_offset = {};
    update();
}

void ZoomableImageView::setZoom(double zoom, QPointF anchor)
{
    zoom = std::clamp(zoom, 1.0, maxZoom);
    // Leaving here when the zoom is unchanged also keeps the picture still when the wheel turns on
    // at either limit.
    if (m_pixmap.isNull() || zoom == m_zoom)
        return;
    // Keep the image point under the anchor where it is.
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_offset;
    const QPointF fromCentre = anchor - centre;
    // Going from zoom 1 to 2 with the anchor 100 right of the centre adds 100 - 200 = -100. The
    // point, now 200 from the centre, is again 100 from the old centre. The clamp below may still
    // shift it near the limits.
    m_offset += fromCentre - fromCentre * (zoom / m_zoom);
    m_zoom = zoom;
    clampOffset();
    update();
}

QRectF ZoomableImageView::imageRect() const
{
    if (m_pixmap.isNull())
        return {};
    const QSizeF fitted = QSizeF(m_pixmap.deviceIndependentSize()).scaled(size(), Qt::KeepAspectRatio) * m_zoom;
    const QPointF centre = QPointF(width() / 2.0, height() / 2.0) + m_offset;
    return QRectF(centre - QPointF(fitted.width() / 2, fitted.height() / 2), fitted);
}

void ZoomableImageView::clampOffset()
{
    // The picture may be pushed until its edge reaches the middle of the view, not out of sight.
    const QSizeF fitted = QSizeF(m_pixmap.deviceIndependentSize()).scaled(size(), Qt::KeepAspectRatio) * m_zoom;
    // This comes to half the picture's width: in an 800 wide view, a 1600 wide picture may move
    // 400 + 400 = 800, which puts its edge at the middle.
    const double limitX = std::max(0.0, (fitted.width() - width()) / 2 + width() / 2.0);
    const double limitY = std::max(0.0, (fitted.height() - height()) / 2 + height() / 2.0);
    m_offset.setX(std::clamp(m_offset.x(), -limitX, limitX));
    m_offset.setY(std::clamp(m_offset.y(), -limitY, limitY));
    // At the fitted size the picture is always centred, whatever offset zooming out has left.
    if (m_zoom == 1.0)
        m_offset = {};
}

void ZoomableImageView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (m_pixmap.isNull()) {
        if (!m_message.isEmpty()) {
            painter.setPen(palette().color(QPalette::WindowText));
            painter.drawText(rect(), Qt::AlignCenter | Qt::TextWordWrap, m_message);
        }
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The empty source rectangle stands for the whole pixmap.
    painter.drawPixmap(imageRect(), m_pixmap, QRectF());
}

void ZoomableImageView::wheelEvent(QWheelEvent *event)
{
    // A usual wheel notch reports 120, so each multiplies the zoom by 1.25; ten notches from the
    // fitted size give about 9.3, and the eleventh stops at 10. Finer devices yield fractions of a
    // step.
    const double steps = event->angleDelta().y() / 120.0;
    setZoom(m_zoom * std::pow(1.25, steps), event->position());
    event->accept();
}

void ZoomableImageView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && m_zoom > 1.0) {
        // Stores the pointer position less the offset, so a move only has to subtract it: pressed
        // at 300 with offset 50 it keeps 250, and moving to 320 gives offset 70.
        m_dragStart = event->position() - m_offset;
        setCursor(Qt::ClosedHandCursor);
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ZoomableImageView::mouseMoveEvent(QMouseEvent *event)
{
    // A set m_dragStart is what marks a drag in progress; other moves go to the base class.
    if (m_dragStart) {
        m_offset = event->position() - *m_dragStart;
        clampOffset();
        update();
        event->accept();
        return;
    }
    QWidget::mouseMoveEvent(event);
}

void ZoomableImageView::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_dragStart) {
        m_dragStart.reset();
        unsetCursor();
        event->accept();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void ZoomableImageView::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (m_zoom > 1.0)
        resetZoom();
    else
        setZoom(2.5, event->position());
    event->accept();
}
