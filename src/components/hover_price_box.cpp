/*
 * Draws an amount in a coloured box, with bullets in its place while it is hidden and the pointer
 * is elsewhere. The free functions derive text, colour, font and size from the amount, the options
 * and one `shown` flag. The widget takes that flag from its hover state, while the static sizeFor
 * and paintAtRest take it from the options alone, so a caller can draw the resting look without a
 * widget. Both ways end in paintBox.
 */
#include "components/hover_price_box.h"

#include <cmath>

#include <QPainter>
#include <QPropertyAnimation>

#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_number.h"

namespace {

// A fixed number of bullets, so the hidden text does not reveal how long the amount is.
const QString bullets = QStringLiteral("••••");

// A hidden amount is never active, so the colour does not give away whether it is 0. Negative
// amounts are active like positive ones.
bool priceBoxActive(double amount, const HoverPriceBox::Options &options, bool shown)
{
    // A value that is not a number counts as not 0, so it is shown as active rather than hidden away.
    return shown && options.enabled && (std::isnan(amount) || amount != 0.0);
}

QString priceBoxText(double amount, const HoverPriceBox::Options &options, bool shown)
{
    if (!shown)
        return bullets;
    return options.euro ? formatAmount(amount) : formatDecimal(amount);
}

// An invalid colour in the options means the theme's: success when active, a darkened panel colour
// otherwise.
QColor priceBoxColor(double amount, const HoverPriceBox::Options &options, bool shown)
{
    if (priceBoxActive(amount, options, shown))
        return options.activeColor.isValid() ? options.activeColor : themeColors().success;
    return options.backgroundColor.isValid() ? options.backgroundColor : Theme::darken(panelColor(), 0.95);
}

QFont priceBoxFont(const QFont &base, bool shown)
{
    QFont text = base;
    text.setWeight(QFont::DemiBold);
    text.setLetterSpacing(QFont::AbsoluteSpacing, shown ? 0 : 2);
    return text;
}

// The 5 pixels are the gap between title and box. Sizing and painting both use this height, so
// they agree on where the box begins.
int priceBoxTitleHeight(const HoverPriceBox::Options &options, const QFont &base)
{
    return options.title.isEmpty() ? 0 : QFontMetrics(base).height() + 5;
}

// Measures the amount as well as the bullets and takes the wider, so a hidden box already has room
// for its amount. With a text width of 50, a horizontal padding of 10 and a smaller minWidth, the
// width is 50 + 20 + 16 = 86; the 16 is the extra 8 on each side that paintBox leaves.
QSize priceBoxSize(double amount, const HoverPriceBox::Options &options, const QFont &base, bool shown)
{
    const QFontMetrics metrics(priceBoxFont(base, shown));
    const QString widest = options.euro ? formatAmount(amount) : formatDecimal(amount);
    const int textWidth = qMax(metrics.horizontalAdvance(widest), metrics.horizontalAdvance(bullets));
    const int width = qMax(options.minWidth, textWidth + 2 * options.horizontalPadding + 16);
    return {width, priceBoxTitleHeight(options, base) + metrics.height() + 2 * options.verticalPadding + 4};
}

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
    // The size hint depends on the amount's text, so the layout has to ask for it again.
    updateGeometry();
    update();
}

bool HoverPriceBox::isAmountShown() const
{
    return !m_options.hidden || m_hovered;
}

bool HoverPriceBox::isActive() const
{
    return priceBoxActive(m_amount, m_options, isAmountShown());
}

QString HoverPriceBox::displayedText() const
{
    return priceBoxText(m_amount, m_options, isAmountShown());
}

QColor HoverPriceBox::boxColor() const
{
    return priceBoxColor(m_amount, m_options, isAmountShown());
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
    // Only a box with `hidden` set changes its text on hover, so others skip the fade and are just
    // repainted.
    if (wasShown != isAmountShown()) {
        auto *fade = new QPropertyAnimation(this, "textOpacity", this);
        fade->setDuration(50);
        fade->setStartValue(0.0);
        fade->setEndValue(1.0);
        // The animation deletes itself when it ends; as a child of the box it also goes if the box
        // is destroyed first.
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

QSize HoverPriceBox::sizeHint() const
{
    return priceBoxSize(m_amount, m_options, font(), isAmountShown());
}

QSize HoverPriceBox::minimumSizeHint() const
{
    return sizeHint();
}

// The size that goes with paintAtRest: there is no hover here, so `hidden` alone decides whether
// the amount is shown. `font` should be the one the painter will have set.
QSize HoverPriceBox::sizeFor(double amount, const Options &options, const QFont &font)
{
    return priceBoxSize(amount, options, font, !options.hidden);
}

void HoverPriceBox::paintAtRest(QPainter *painter, const QRect &rect, double amount, const Options &options)
{
    // paintBox changes the painter's font, pen, brush and opacity and draws from the origin, hence
    // the translation and the restore that gives the caller its painter back unchanged.
    painter->save();
    painter->translate(rect.topLeft());
    paintBox(*painter, QRectF(QPointF(0, 0), rect.size()), amount, options, !options.hidden, 1.0);
    painter->restore();
}

void HoverPriceBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    paintBox(painter, rect(), m_amount, m_options, isAmountShown(), m_textOpacity);
}

// Draws the box into `area` (from the origin), the painter's font as its base font.
void HoverPriceBox::paintBox(QPainter &painter, const QRectF &area, double amount, const Options &options, bool shown,
                             qreal textOpacity)
{
    // Taken before the painter switches to the amount's font, since the title and its height are
    // based on the unmodified one.
    const QFont base = painter.font();
    painter.setRenderHint(QPainter::Antialiasing);
    const int title = priceBoxTitleHeight(options, base);
    if (!options.title.isEmpty()) {
        painter.setPen(themeColors().onSurface);
        painter.drawText(QRectF(area.x(), area.y(), area.width(), QFontMetrics(base).height()),
                         Qt::AlignLeft | Qt::AlignVCenter, options.title);
    }
    // The box fills whatever height the title leaves, so it grows with `area` rather than keeping
    // its hinted height.
    const QRectF box = area.adjusted(0, title, 0, 0);
    painter.setPen(Qt::NoPen);
    painter.setBrush(priceBoxColor(amount, options, shown));
    painter.drawRoundedRect(box, 4, 4);
    // Set only after title and box are drawn, so a fade affects the amount's text alone.
    painter.setOpacity(textOpacity);
    painter.setPen(priceBoxActive(amount, options, shown) ? QColor(Qt::white) : themeColors().onSurface);
    painter.setFont(priceBoxFont(base, shown));
    // For a box 86 wide with a horizontal padding of 10, the text gets 86 - 2 * 18 = 50, the width
    // priceBoxSize measured.
    const QRectF textRect = box.adjusted(options.horizontalPadding + 8, options.verticalPadding,
                                         -options.horizontalPadding - 8, -options.verticalPadding);
    painter.drawText(textRect, (options.center ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter),
                     priceBoxText(amount, options, shown));
}
