#pragma once

#include <optional>

#include <QPixmap>
#include <QPointF>
#include <QWidget>

// One picture, centred and fitted into the widget, zoomable up to ten times with the mouse wheel and
// pannable by dragging; a double click fits it again.
class ZoomableImageView : public QWidget {
    Q_OBJECT

public:
    static constexpr double maxZoom = 10.0;

    explicit ZoomableImageView(QWidget *parent = nullptr);

    void setPixmap(const QPixmap &pixmap);
    const QPixmap &pixmap() const { return m_pixmap; }
    void setMessage(const QString &message);

    double zoom() const { return m_zoom; }
    // Zooms about `anchor` (widget coordinates), keeping the point under it in place.
    void setZoom(double zoom, QPointF anchor);
    void resetZoom();

protected:
    void paintEvent(QPaintEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QRectF imageRect() const;
    void clampOffset();

    QPixmap m_pixmap;
    QString m_message;
    double m_zoom = 1.0;
    QPointF m_offset;
    std::optional<QPointF> m_dragStart;
};
