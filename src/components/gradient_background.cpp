/*
 * Paints a soft two-colour background and keeps it as an image. OrganicGradientPainter draws the
 * sharp gradients; GradientBackground runs it on a small canvas, enlarges the result and reuses it
 * for later paints. A resize or a colour change empties the cache, and the next paint event fills
 * it again.
 */
#include "components/gradient_background.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

// Stand-in for a Gaussian blur of sigma 20: the gradient is drawn at a fraction of the size and
// scaled up smoothly, which removes the same fine detail at a fraction of the cost.
constexpr int blurDownscale = 4;

} // namespace

OrganicGradientPainter::OrganicGradientPainter(QColor first, QColor second)
    : m_first(std::move(first))
    , m_second(std::move(second))
{
}

void OrganicGradientPainter::paint(QPainter &painter, const QSizeF &size) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    // A 100 x 50 canvas gives an area from (-50, -25) to (250, 125), so both share the centre (50,
    // 25). The radius is then 2 * 150 = 300.
    const QRectF area(-w / 2, -h / 2, 3 * w, 3 * h);
    const qreal radius = 2 * qMin(area.width(), area.height());
    // Maps -1 to 1 onto the area's edges, with 0 at its centre. In the same example (0.5, -0.6)
    // becomes (50 + 75, 25 - 45) = (125, -20), above the visible canvas.
    const auto alignment = [&](qreal x, qreal y) {
        return QPointF(area.center().x() + x * area.width() / 2, area.center().y() + y * area.height() / 2);
    };
    const QList<QPair<qreal, QColor>> stops = {
        {0.0, m_first}, {0.2, m_second}, {0.5, m_first}, {0.7, m_second}, {1.0, m_first}};

    for (const QPointF centre : {alignment(0.5, -0.6), alignment(-0.5, 0.6)}) {
        QRadialGradient gradient(centre, radius);
        for (const auto &[stop, colour] : stops)
            gradient.setColorAt(stop, colour);
        painter.fillRect(area, gradient);
    }
}

GradientBackground::GradientBackground(const QColor &first, const QColor &second, QWidget *parent)
    : QWidget(parent)
    , m_first(first)
    , m_second(second)
{
}

void GradientBackground::setColors(const QColor &first, const QColor &second)
{
    m_first = first;
    m_second = second;
    // An empty image has size 0 x 0, which makes the size check in paintEvent rebuild it; without
    // this the old colours would stay.
    m_cache = {};
    update();
}

void GradientBackground::resizeEvent(QResizeEvent *event)
{
    m_cache = {};
    QWidget::resizeEvent(event);
}

void GradientBackground::paintEvent(QPaintEvent *)
{
    if (m_cache.size() != size()) {
        // An 800 x 600 widget is drawn at 200 x 150. The lower bound of 1 matters below 4 pixels,
        // where the division gives 0 and the image would be null.
        const QSize small(qMax(1, width() / blurDownscale), qMax(1, height() / blurDownscale));
        QImage canvas(small, QImage::Format_ARGB32_Premultiplied);
        canvas.fill(QColor(0xee, 0xee, 0xee));
        {
            // The inner block ends this painter before the canvas is read for scaling.
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::Antialiasing);
            OrganicGradientPainter(m_first, m_second).paint(painter, QSizeF(small));
        }
        m_cache = canvas.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    QPainter painter(this);
    painter.drawImage(0, 0, m_cache);
}
