#include "components/animated_status_indicator.h"

#include <QHelpEvent>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>
#include <QToolTip>

namespace {

// One half of the pulse: the opacity going from `from` to `to` in `ms`, appended to `pulse`.
void addPulseStep(QObject *indicator, QSequentialAnimationGroup *pulse, int ms, qreal from, qreal to)
{
    auto *step = new QPropertyAnimation(indicator, "pulseOpacity", pulse);
    step->setDuration(ms);
    step->setStartValue(from);
    step->setEndValue(to);
    step->setEasingCurve(QEasingCurve::InOutQuad);
    pulse->addAnimation(step);
}

// What the options give for `state`: the yes, the no or the unknown one.
template <typename Value>
const Value &forIndicatorState(AnimatedStatusIndicator::State state, const Value &yes, const Value &no,
                               const Value &unknown)
{
    switch (state) {
    case AnimatedStatusIndicator::State::yes:
        return yes;
    case AnimatedStatusIndicator::State::no:
        return no;
    case AnimatedStatusIndicator::State::unknown:
        break;
    }
    return unknown;
}

} // namespace

AnimatedStatusIndicator::AnimatedStatusIndicator(const Options &options, State state, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
    , m_state(state)
{
    m_pulse = new QSequentialAnimationGroup(this);
    m_pulse->setObjectName(QStringLiteral("pulseAnimation"));
    addPulseStep(this, m_pulse, options.pulseMs, 0.3, 1.0);
    addPulseStep(this, m_pulse, options.pulseMs, 1.0, 0.3);
    m_pulse->setLoopCount(-1);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    evaluateAnimation();
}

void AnimatedStatusIndicator::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    updateGeometry();
    evaluateAnimation();
    update();
}

QString AnimatedStatusIndicator::label() const
{
    return forIndicatorState(m_state, m_options.yesLabel, m_options.noLabel, m_options.unknownLabel);
}

QColor AnimatedStatusIndicator::color() const
{
    return forIndicatorState(m_state, m_options.yesColor, m_options.noColor, m_options.unknownColor);
}

bool AnimatedStatusIndicator::isPulsing() const
{
    return m_pulse->state() == QAbstractAnimation::Running;
}

void AnimatedStatusIndicator::evaluateAnimation()
{
    if (m_state == State::yes) {
        m_pulse->stop();
        setPulseOpacity(1.0);
    } else if (m_pulse->state() != QAbstractAnimation::Running) {
        m_pulse->start();
    }
}

void AnimatedStatusIndicator::setPulseOpacity(qreal opacity)
{
    m_opacity = opacity;
    update();
}

QFont AnimatedStatusIndicator::labelFont() const
{
    QFont small = font();
    small.setPixelSize(12);
    return small;
}

QSize AnimatedStatusIndicator::sizeHint() const
{
    const QFontMetrics metrics(labelFont());
    return {m_options.dotSize + 8 + metrics.horizontalAdvance(label()) + 2,
            qMax(metrics.height(), m_options.dotSize + 2)};
}

bool AnimatedStatusIndicator::event(QEvent *event)
{
    // The tooltip belongs to the label only, not to the dot.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        if (!m_options.tooltip.isEmpty() && help->pos().x() >= m_options.dotSize + 8)
            QToolTip::showText(help->globalPos(), m_options.tooltip, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void AnimatedStatusIndicator::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(m_opacity);
    const QColor colour = color();
    const QFontMetrics metrics(labelFont());
    const qreal lineTop = (height() - metrics.height()) / 2.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRectF(0, lineTop + 2, m_options.dotSize, m_options.dotSize));
    painter.setPen(colour);
    painter.setFont(labelFont());
    painter.drawText(QRectF(m_options.dotSize + 8, lineTop, width() - m_options.dotSize - 8, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label());
}
