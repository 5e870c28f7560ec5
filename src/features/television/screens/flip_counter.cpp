#include "features/television/screens/flip_counter.h"

#include <cmath>

#include <QPainter>
#include <QVariantAnimation>

#include "components/progress_animation.h"

namespace television {

FlipCounter::FlipCounter(QWidget *parent)
    : QWidget(parent)
    , m_roll(progressAnimation(this, 2000, QEasingCurve::Linear, [this](qreal progress) {
        m_progress = progress;
        update();
    }))
{
    setObjectName(QStringLiteral("jobCounter"));
}

void FlipCounter::setValue(int value)
{
    if (m_hasValue && value == m_to)
        return;
    if (!m_hasValue) {
        m_hasValue = true;
        m_from = m_to = value;
        m_progress = 1;
        update();
        return;
    }
    // A new value while rolling starts from the number in between, so the digits never jump back.
    m_from = int(std::lround(position()));
    m_to = value;
    m_progress = 0;
    m_roll->stop();
    m_roll->start();
    updateGeometry();
}

double FlipCounter::position() const
{
    return m_from + (m_to - m_from) * m_progress;
}

int FlipCounter::shownValue() const
{
    return int(std::floor(position() + 1e-9));
}

bool FlipCounter::isRolling() const
{
    return m_roll->state() == QAbstractAnimation::Running;
}

void FlipCounter::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    update();
}

void FlipCounter::setRollDuration(std::chrono::milliseconds duration)
{
    m_roll->setDuration(int(duration.count()));
}

QSize FlipCounter::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int digits = int(QString::number(std::max(std::abs(m_from), std::abs(m_to))).size());
    return {metrics.horizontalAdvance(u'0') * std::max(digits, 1) + 4, metrics.height()};
}

// Each digit column shows its digit and, while the column below it passes 9, the next digit sliding
// up from beneath, as the wheels of an odometer do.
void FlipCounter::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(m_color);
    painter.setFont(font());
    const QFontMetrics metrics(font());
    const double value = std::max(0.0, position());
    const int digits = int(QString::number(std::max(std::abs(m_from), std::abs(m_to))).size());
    const int digitWidth = metrics.horizontalAdvance(u'0');
    const int lineHeight = metrics.height();
    const int left = (width() - digitWidth * digits) / 2;
    const int top = (height() - lineHeight) / 2;
    double below = 1; // 10 to the power of the column's place
    for (int column = digits - 1; column >= 0; --column, below *= 10) {
        const double wheel = value / below;
        int digit = int(std::fmod(std::floor(wheel + 1e-9), 10.0));
        double turn = 0;
        if (below == 1) {
            turn = wheel - std::floor(wheel + 1e-9);
        } else {
            // The lower columns carry over during their last unit only.
            const double lower = std::fmod(value, below);
            if (lower > below - 1)
                turn = lower - (below - 1);
        }
        turn = std::clamp(turn, 0.0, 1.0);
        // Leading zeros of the wider number are not shown.
        const bool leading = value < below && column != digits - 1 && turn == 0;
        const QRect cell(left + column * digitWidth, top, digitWidth, lineHeight);
        const int shift = int(std::lround(turn * lineHeight));
        painter.setClipRect(cell);
        if (!leading || digit != 0)
            painter.drawText(cell.translated(0, -shift), Qt::AlignCenter, QString::number(digit));
        if (shift > 0)
            painter.drawText(cell.translated(0, lineHeight - shift), Qt::AlignCenter,
                             QString::number((digit + 1) % 10));
    }
}

} // namespace television
