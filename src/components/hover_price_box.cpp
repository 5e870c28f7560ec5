#include "components/hover_price_box.h"

#include <cmath>

#include <QPainter>
#include <QPropertyAnimation>

#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_number.h"

namespace {

const QString bullets = QStringLiteral("••••");

} // namespace

HoverPriceBox::HoverPriceBox(double amount, const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_amount(amount)
    , m_options(options)
{
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

HoverPriceBox *priceBox(double amount, const HoverPriceBox::Options &options, QWidget *parent)
{
    return new HoverPriceBox(amount, options, parent);
}

void HoverPriceBox::setAmount(double amount)
{
    m_amount = amount;
    updateGeometry();
    update();
}

bool HoverPriceBox::isAmountShown() const
{
    return !m_options.hidden || m_hovered;
}

bool HoverPriceBox::isActive() const
{
    // A value that is not a number counts as not 0, so it is shown as active rather than hidden away.
    return isAmountShown() && m_options.enabled && (std::isnan(m_amount) || m_amount != 0.0);
}

QString HoverPriceBox::displayedText() const
{
    if (!isAmountShown())
        return bullets;
    return m_options.euro ? formatAmount(m_amount) : formatDecimal(m_amount);
}

QColor HoverPriceBox::boxColor() const
{
    if (isActive())
        return m_options.activeColor.isValid() ? m_options.activeColor : themeColors().success;
    return m_options.backgroundColor.isValid() ? m_options.backgroundColor : Theme::darken(panelColor(), 0.95);
}

void HoverPriceBox::setTextOpacity(qreal opacity)
{
    m_textOpacity = opacity;
    update();
}

void HoverPriceBox::setHovered(bool hovered)
{
    if (hovered == m_hovered)
        return;
    const bool wasShown = isAmountShown();
    m_hovered = hovered;
    if (wasShown != isAmountShown()) {
        auto *fade = new QPropertyAnimation(this, "textOpacity", this);
        fade->setDuration(50);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    update();
}

void HoverPriceBox::enterEvent(QEnterEvent *event)
{
    setHovered(true);
    QWidget::enterEvent(event);
}

void HoverPriceBox::leaveEvent(QEvent *event)
{
    setHovered(false);
    QWidget::leaveEvent(event);
}

QFont HoverPriceBox::textFont() const
{
    QFont text = font();
    text.setWeight(QFont::DemiBold);
    text.setLetterSpacing(QFont::AbsoluteSpacing, isAmountShown() ? 0 : 2);
    return text;
}

int HoverPriceBox::titleHeight() const
{
    return m_options.title.isEmpty() ? 0 : fontMetrics().height() + 5;
}

QRectF HoverPriceBox::boxRect() const
{
    return QRectF(0, titleHeight(), width(), height() - titleHeight());
}

QSize HoverPriceBox::sizeHint() const
{
    const QFontMetrics metrics(textFont());
    const QString widest = m_options.euro ? formatAmount(m_amount) : formatDecimal(m_amount);
    const int textWidth = qMax(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(bullets));
    const int width = qMax(m_options.minWidth, textWidth + 2 * m_options.horizontalPadding + 16);
    return {width, titleHeight() + metrics.height() + 2 * m_options.verticalPadding + 4};
}

QSize HoverPriceBox::minimumSizeHint() const
{
    return sizeHint();
}

void HoverPriceBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_options.title.isEmpty()) {
        painter.setPen(themeColors().onSurface);
        painter.setFont(font());
        painter.drawText(QRectF(0, 0, width(), fontMetrics().height()), Qt::AlignLeft | Qt::AlignVCenter,
                         m_options.title);
    }
    const QRectF box = boxRect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(boxColor());
    painter.drawRoundedRect(box, 4, 4);
    painter.setOpacity(m_textOpacity);
    painter.setPen(isActive() ? QColor(Qt::white) : themeColors().onSurface);
    painter.setFont(textFont());
    const QRectF textRect = box.adjusted(m_options.horizontalPadding + 8, m_options.verticalPadding,
                                         -m_options.horizontalPadding - 8, -m_options.verticalPadding);
    painter.drawText(textRect, (m_options.center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter),
                     displayedText());
}
