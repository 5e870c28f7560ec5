/*
 * Turns a pointer stroke over a 3 x 3 grid into a sequence of point numbers and paints it. The
 * stroke hooks drive the state: the press empties the sequence, moves append points, and the lift
 * emits the text. Painting and hit testing both take their positions from `pointCentre`, so a
 * point is hit where it is drawn.
 */
#include "components/pattern_lock.h"

#include <QLineF>
#include <QPainter>

namespace {

// At the minimum side of 300 the centres lie 100 apart, so two circles of radius 40 cannot overlap
// and one position touches at most one point.
constexpr qreal patternLockHitRadius = 40;

} // namespace

PatternLock::PatternLock(QWidget *parent)
    : StrokeWidget(parent)
{
    setMinimumSize(300, 300);
    setCursor(Qt::PointingHandCursor);
}

QString PatternLock::pattern() const
{
    QString text;
    for (int number : m_touched)
        text += QString::number(number);
    return text;
}

// Lays the grid in the largest centred square. In a 300 x 300 widget point 6 has row 1 and column
// 2, which gives (250, 150).
QPointF PatternLock::pointCentre(int number) const
{
    const qreal side = qMin(width(), height());
    const QPointF origin((width() - side) / 2, (height() - side) / 2);
    const int row = (number - 1) / 3;
    const int column = (number - 1) % 3;
    return origin + QPointF(side * (column + 0.5) / 3, side * (row + 0.5) / 3);
}

void PatternLock::setActiveColor(const QColor &color)
{
    m_active = color;
    update();
}

// Clearing during a stroke also ends it: later moves are ignored and the lift emits no `finished`.
void PatternLock::clear()
{
    m_touched.clear();
    m_drawing = false;
    update();
}

void PatternLock::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor idle(0x9e, 0x9e, 0x9e);
    if (!m_touched.isEmpty()) {
        painter.setPen(QPen(m_active, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        for (int i = 1; i < m_touched.size(); ++i)
            painter.drawLine(pointCentre(m_touched[i - 1]), pointCentre(m_touched[i]));
        if (m_drawing)
            painter.drawLine(pointCentre(m_touched.last()), m_pointer);
    }
    painter.setPen(Qt::NoPen);
    for (int number = 1; number <= 9; ++number) {
        const bool on = m_touched.contains(number);
        painter.setBrush(on ? m_active : idle);
        painter.drawEllipse(pointCentre(number), on ? 12 : 9, on ? 12 : 9);
    }
}

void PatternLock::strokeBegin(const QPointF &point)
{
    m_touched.clear();
    m_drawing = true;
    // The press itself can touch a point; `m_drawing` must already be set or `strokeMove` returns
    // at once.
    strokeMove(point);
}

void PatternLock::strokeMove(const QPointF &point)
{
    if (!m_drawing)
        return;
    m_pointer = point;
    for (int number = 1; number <= 9; ++number) {
        if (!m_touched.contains(number) && QLineF(point, pointCentre(number)).length() <= patternLockHitRadius)
            m_touched << number;
    }
    update();
}

void PatternLock::strokeEnd()
{
    if (!m_drawing)
        return;
    m_drawing = false;
    update();
    Q_EMIT finished(pattern());
}
