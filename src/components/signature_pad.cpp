#include "components/signature_pad.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTabletEvent>

namespace {

constexpr qreal signaturePadPenWidth = 3.0;

void signaturePadPaint(QPainter &painter, const QList<QPolygonF> &strokes, const QColor &color)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, signaturePadPenWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    for (const QPolygonF &stroke : strokes) {
        if (stroke.size() == 1)
            painter.drawPoint(stroke.first());
        else
            painter.drawPolyline(stroke);
    }
}

} // namespace

SignaturePad::SignaturePad(QWidget *parent)
    : StrokeWidget(parent)
{
    setAttribute(Qt::WA_StaticContents);
    setMinimumHeight(120);
    setCursor(Qt::CrossCursor);
}

void SignaturePad::clear()
{
    m_strokes.clear();
    m_drawing = false;
    update();
    Q_EMIT changed();
}

void SignaturePad::setPenColor(const QColor &color)
{
    m_pen = color;
    update();
}

void SignaturePad::setFieldColor(const QColor &color)
{
    m_field = color;
    update();
}

QByteArray SignaturePad::toPng() const
{
    if (m_strokes.isEmpty())
        return {};
    QRectF bounds;
    for (const QPolygonF &stroke : m_strokes)
        bounds = bounds.united(stroke.boundingRect());
    const QRect crop = bounds.adjusted(-3, -3, 3, 3).toAlignedRect();
    QImage image(crop.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.translate(-crop.topLeft());
    signaturePadPaint(painter, m_strokes, Qt::black);
    painter.end();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

void SignaturePad::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(frame, m_field);
    painter.setPen(QPen(QColor(0xbd, 0xbd, 0xbd), 1));
    painter.drawPath(frame);
    const int baseline = height() * 3 / 4;
    painter.setPen(QPen(QColor(0xe0, 0xe0, 0xe0), 1));
    painter.drawLine(30, baseline, width() - 30, baseline);
    signaturePadPaint(painter, m_strokes, m_pen);
}

void SignaturePad::strokeBegin(const QPointF &point)
{
    m_drawing = true;
    m_strokes.append(QPolygonF({point}));
    update();
}

void SignaturePad::strokeMove(const QPointF &point)
{
    if (!m_drawing || m_strokes.isEmpty())
        return;
    m_strokes.last().append(point);
    update();
}

void SignaturePad::strokeEnd()
{
    if (!m_drawing)
        return;
    m_drawing = false;
    Q_EMIT changed();
}

void SignaturePad::tabletEvent(QTabletEvent *event)
{
    switch (event->type()) {
    case QEvent::TabletPress:
        strokeBegin(event->position());
        break;
    case QEvent::TabletMove:
        strokeMove(event->position());
        break;
    case QEvent::TabletRelease:
        strokeEnd();
        break;
    default:
        break;
    }
    event->accept();
}
