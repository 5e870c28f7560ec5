#include "components/style.h"

#include <QPainter>
#include <QPainterPath>

#include "components/theme.h"

const TextStyle headingStyle{25, 700};
const BoxDecoration shaddowContainer{QColor(Qt::white), 8, QColor(0, 0, 0, 26), 1, 2};
const ButtonStyle buttonStyle{QColor(Qt::white), QColor(Qt::black), QColor(Qt::black), 2, 10};

QFont TextStyle::font(const QFont &base) const
{
    QFont font = base;
    font.setPixelSize(pixelSize);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

BoxDecoration BoxDecoration::withFill(const QColor &color) const
{
    BoxDecoration copy = *this;
    copy.fill = color;
    return copy;
}

QColor shadowBoxFill()
{
    return Theme::instance().isDark() ? themeColors().panel : shaddowContainer.fill;
}

QColor panelColor()
{
    return themeColors().panel;
}

QFont scaledFont(const QFont &base, double factor, int weight)
{
    QFont font = base;
    const int pixels = base.pixelSize() > 0 ? base.pixelSize() : qRound(base.pointSizeF() * 96.0 / 72.0);
    font.setPixelSize(qMax(1, qRound(pixels * factor)));
    if (weight > 0)
        font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

void paintBoxDecoration(QPainter &painter, const QRectF &rect, const BoxDecoration &decoration)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Spread, then a few rings fading out over the blur width.
    const int rings = 4;
    for (int i = rings; i >= 1; --i) {
        const qreal grow = decoration.spread + decoration.blur * i / rings;
        QColor ring = decoration.shadowColor;
        ring.setAlphaF(decoration.shadowColor.alphaF() * (1.0 - (i - 1.0) / rings) / rings * 1.6);
        painter.setBrush(ring);
        painter.drawRoundedRect(rect.adjusted(-grow, -grow, grow, grow), decoration.radius + grow,
                                decoration.radius + grow);
    }
    painter.setBrush(decoration.fill);
    painter.drawRoundedRect(rect, decoration.radius, decoration.radius);
    painter.restore();
}

void paintElevation(QPainter &painter, const QRectF &rect, qreal radius, int elevation, const QColor &shadow)
{
    if (elevation <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const int rings = 4;
    for (int i = rings; i >= 1; --i) {
        const qreal grow = elevation * 0.6 * i / rings;
        QColor ring = shadow;
        ring.setAlphaF(0.07 * (1.0 - (i - 1.0) / rings) + 0.02);
        painter.setBrush(ring);
        painter.drawRoundedRect(rect.adjusted(-grow, -grow + elevation * 0.6, grow, grow + elevation * 0.6),
                                radius + grow, radius + grow);
    }
    painter.restore();
}

ShadowBox::ShadowBox(QWidget *parent)
    : QWidget(parent)
{
    setPadding(0);
}

void ShadowBox::setFill(const QColor &fill)
{
    m_fill = fill;
    update();
}

void ShadowBox::setRadius(qreal radius)
{
    m_radius = radius;
    update();
}

void ShadowBox::setPadding(int padding)
{
    setPadding(padding, padding);
}

void ShadowBox::setPadding(int horizontal, int vertical)
{
    setContentsMargins(shadowMargin + horizontal, shadowMargin + vertical, shadowMargin + horizontal,
                       shadowMargin + vertical);
}

void ShadowBox::setShadowVisible(bool visible)
{
    m_shadowVisible = visible;
    update();
}

void ShadowBox::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    BoxDecoration decoration = shaddowContainer.withFill(m_fill.isValid() ? m_fill : shadowBoxFill());
    decoration.radius = m_radius;
    if (!m_shadowVisible)
        decoration.shadowColor = Qt::transparent;
    paintBoxDecoration(painter, QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin),
                       decoration);
}
