/*
 * Measures and paints a push button with an optional icon and label. contentSize() is the shared
 * measure: the size hints add padding and shadow room to it, and paintEvent() takes the same
 * amounts off again, so these sums must change together. Colours are worked out at each paint from
 * the enabled state, the options and the theme. While busy, a child indicator covers the place of
 * the content, and hitButton() and keyPressEvent() turn presses away although the button stays
 * enabled.
 */
#include "components/container_icon_button.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleOptionFocusRect>

#include "components/busy_indicator.h"
#include "components/style.h"
#include "components/theme.h"

namespace {

constexpr int iconGap = 15;
constexpr int elevationRoom = 3; // room for the raised look around the button's box

} // namespace

ContainerIconButton::ContainerIconButton(const Options &options, QWidget *parent)
    : HoverButton(parent)
    , m_options(options)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover);
    // The base class gets the label too, so that its text() agrees with what is painted; painting
    // itself reads label().
    QAbstractButton::setText(label());
    setToolTip(options.tooltip);
    setEnabled(options.enabled);
    setSizePolicy(options.expand ? QSizePolicy::Expanding : QSizePolicy::Maximum, QSizePolicy::Fixed);
    if (options.narrowLayout)
        setNarrowLayout(true);
}

ContainerIconButton::ContainerIconButton(const QString &text, QWidget *parent)
    : ContainerIconButton(Options{.text = text}, parent)
{
}

QString ContainerIconButton::label() const
{
    return m_options.saveSuffix ? m_options.text + QStringLiteral(" speichern") : m_options.text;
}

// Takes the text without the save suffix, which label() adds: "Kunde" shows as "Kunde speichern"
// when the suffix is on.
void ContainerIconButton::setLabel(const QString &text)
{
    m_options.text = text;
    QAbstractButton::setText(label());
    updateGeometry();
    update();
}

void ContainerIconButton::setIconKind(std::optional<IconKind> icon)
{
    m_options.icon = icon;
    updateGeometry();
    update();
}

// Screens set the colours again with every state of theirs (a list with every page): the same colour
// repaints nothing, as a repaint draws the button's shadow and what lies under it anew.
void ContainerIconButton::setBackground(const QColor &color)
{
    if (color == m_options.background)
        return;
    m_options.background = color;
    update();
}

void ContainerIconButton::setForeground(const QColor &color)
{
    if (color == m_options.foreground)
        return;
    m_options.foreground = color;
    update();
}

void ContainerIconButton::setPadding(int horizontal, int vertical)
{
    m_options.horizontalPadding = horizontal;
    m_options.verticalPadding = vertical;
    updateGeometry();
    update();
}

// A wrapping label trades width for height, so the button then reports a height for each width and
// may shrink below its one-line width. Switching back restores the policy the constructor chose
// from the expand option.
void ContainerIconButton::setNarrowLayout(bool narrow)
{
    m_options.narrowLayout = narrow;
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(narrow);
    policy.setHorizontalPolicy(narrow             ? QSizePolicy::Preferred
                               : m_options.expand ? QSizePolicy::Expanding
                                                  : QSizePolicy::Maximum);
    // A fixed height would cut a wrapped label to its first line.
    policy.setVerticalPolicy(narrow ? QSizePolicy::Minimum : QSizePolicy::Fixed);
    setSizePolicy(policy);
    updateGeometry();
}

// The indicator is created at the first busy spell and afterwards only hidden and shown. Its size
// follows the label's font within 18 to 28: a font 16 high gives 18, one 40 high gives 28. Asking
// for the state the button already has does nothing, which also spares the idle case a missing
// indicator.
void ContainerIconButton::setBusy(bool busy)
{
    if (busy == isBusy())
        return;
    if (busy) {
        if (!m_busy)
            m_busy = new BusyIndicator(qBound(18, QFontMetrics(labelFont()).height(), 28), this);
        // Set at every start, as the colours may have changed since the last busy spell.
        m_busy->setColor(effectiveForeground());
        placeBusyIndicator();
        m_busy->show();
        setCursor(Qt::BusyCursor);
        // A press that began before stays unanswered.
        setDown(false);
    } else {
        m_busy->hide();
        setCursor(Qt::PointingHandCursor);
    }
    update();
}

bool ContainerIconButton::isBusy() const
{
    // isHidden() tells whether the indicator itself was hidden. isVisible() would also be false
    // while the window is not shown, and a button made busy before that would count as idle.
    return m_busy && !m_busy->isHidden();
}

void ContainerIconButton::placeBusyIndicator()
{
    if (!m_busy)
        return;
    QRect area = m_busy->rect();
    area.moveCenter(rect().center());
    m_busy->move(area.topLeft());
}

void ContainerIconButton::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placeBusyIndicator();
}

void ContainerIconButton::keyPressEvent(QKeyEvent *event)
{
    if (isBusy()) {
        // Ignoring the event lets it go on to the parent widget.
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// The base class asks this before it treats a mouse press as one on the button. Refusing here
// rather than disabling the button keeps its colours.
bool ContainerIconButton::hitButton(const QPoint &position) const
{
    return !isBusy() && QAbstractButton::hitButton(position);
}

QColor ContainerIconButton::effectiveBackground() const
{
    if (!isEnabled())
        return themeColors().disabled;
    return m_options.background.isValid() ? m_options.background : themeColors().primary;
}

// Disabled comes first, then a colour set explicitly. Without one, a custom background gets a text
// colour that contrasts with it, and the theme's colour on primary serves the primary fill alone.
QColor ContainerIconButton::effectiveForeground() const
{
    if (!isEnabled())
        return themeColors().onDisabled;
    if (m_options.foreground.isValid())
        return m_options.foreground;
    return m_options.background.isValid() ? Theme::contrastingText(m_options.background) : themeColors().onPrimary;
}

QFont ContainerIconButton::labelFont() const
{
    if (m_options.small)
        return font();
    return scaledFont(font(), 1.2, QFont::Bold);
}

std::optional<IconKind> ContainerIconButton::shownIcon() const
{
    if (m_options.icon)
        return m_options.icon;
    if (m_options.saveIcon)
        return IconKind::save;
    return std::nullopt;
}

int ContainerIconButton::iconSize() const
{
    return m_options.small ? 18 : 22;
}

// The limit covers icon, gap and text together; zero or less means no limit and one line. With an
// icon, a label 100 wide needs 22 + 15 + 100 = 137. At a limit of 120 the text has 83 left, so a
// narrow layout wraps it and grows in height.
QSize ContainerIconButton::contentSize(int maxTextWidth) const
{
    const QString text = label();
    const bool hasIcon = shownIcon().has_value();
    const QFontMetrics metrics(labelFont());
    int width = hasIcon ? iconSize() : 0;
    int height = hasIcon ? iconSize() : 0;
    if (!text.isEmpty()) {
        const int gap = hasIcon ? iconGap : 0;
        QRect textRect;
        const int textWidth = qMax(1, maxTextWidth - width - gap);
        // Wrapped only where one line does not fit: the wrapped measure can come out a pixel wider than
        // the line's advance and would break a label that fits.
        if (m_options.narrowLayout && maxTextWidth > 0 && metrics.horizontalAdvance(text) > textWidth)
            textRect = metrics.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap | Qt::AlignLeft, text);
        else
            textRect = QRect(0, 0, metrics.horizontalAdvance(text), metrics.height());
        width += gap + textRect.width();
        height = qMax(height, textRect.height());
    }
    return {width, height};
}

// For that content of 137 by 22 the default padding gives 137 + 60 + 6 = 203 by 22 + 14 + 6 = 42.
QSize ContainerIconButton::sizeHint() const
{
    const QSize content = contentSize(-1);
    return {content.width() + 2 * m_options.horizontalPadding + 2 * elevationRoom,
            content.height() + 2 * m_options.verticalPadding + 2 * elevationRoom};
}

QSize ContainerIconButton::minimumSizeHint() const
{
    if (m_options.narrowLayout) {
        // The label wraps between words, never inside one: the longest word sets the least width.
        const QFontMetrics metrics(labelFont());
        int longestWord = 40;
        for (const QString &word : label().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
            longestWord = qMax(longestWord, metrics.horizontalAdvance(word));
        const int iconWidth = shownIcon() ? iconSize() + iconGap : 0;
        const int width = iconWidth + longestWord + 2 * m_options.horizontalPadding + 2 * elevationRoom;
        // The least height is measured at 160 or more, so a short longest word does not demand the
        // many lines of a very slim button. Without an icon, a word 50 wide gives a least width of
        // 116 but the height for 160.
        return {width, heightForWidth(qMax(width, 160))};
    }
    return sizeHint();
}

bool ContainerIconButton::hasHeightForWidth() const
{
    return m_options.narrowLayout;
}

// Takes off what sizeHint() adds: a width of 200 leaves 134 for the content at the default
// padding.
int ContainerIconButton::heightForWidth(int width) const
{
    const int inner = width - 2 * m_options.horizontalPadding - 2 * elevationRoom;
    return contentSize(inner).height() + 2 * m_options.verticalPadding + 2 * elevationRoom;
}

void ContainerIconButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Sits one pixel higher than centred, with 2 free above and 4 below for the shadow. Together
    // that is still twice elevationRoom, as the size hints assume.
    const QRectF box = QRectF(rect()).adjusted(elevationRoom, elevationRoom - 1, -elevationRoom, -elevationRoom - 1);

    QColor fill = effectiveBackground();
    // Pressed wins over hovered, as the mouse is usually over a button being pressed.
    if (isEnabled() && isDown())
        fill = Theme::darken(fill, 0.88);
    else if (isEnabled() && isHovered())
        fill = Theme::instance().isDark() ? Theme::mix(fill, Qt::white, 0.08) : Theme::darken(fill, 0.94);

    if (isEnabled())
        paintElevation(painter, box, buttonStyle.radius, isDown() ? 1 : buttonStyle.elevation, buttonStyle.shadowColor);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, buttonStyle.radius, buttonStyle.radius);
    if (showsFocusRing()) {
        QColor ring = themeColors().primary;
        ring.setAlpha(150);
        painter.setPen(QPen(ring, 2));
        painter.setBrush(Qt::NoBrush);
        // Drawn one pixel inside the box, with the radius reduced alike, so the 2 wide pen stays
        // within the fill's edge.
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), buttonStyle.radius - 1, buttonStyle.radius - 1);
    }

    if (isBusy())
        return;
    const QColor foreground = effectiveForeground();
    const QRectF inner = box.adjusted(m_options.horizontalPadding, m_options.verticalPadding,
                                      -m_options.horizontalPadding, -m_options.verticalPadding);
    // Measured at the real inner width, the same sum as in heightForWidth(), so the wrapping
    // matches the height asked for.
    const QSize content = contentSize(qRound(inner.width()));
    // Content sits centred when the button is wider than it needs (expanded), left-aligned otherwise.
    qreal x = inner.left() + qMax(0.0, (inner.width() - content.width()) / 2.0);
    if (const auto icon = shownIcon()) {
        const int size = iconSize();
        painter.drawPixmap(QPointF(x, inner.center().y() - size / 2.0),
                           kitPixmap(*icon, foreground, size, devicePixelRatioF()));
        x += size + (label().isEmpty() ? 0 : iconGap);
    }
    if (!label().isEmpty()) {
        painter.setFont(labelFont());
        painter.setPen(foreground);
        // One pixel of slack keeps a label that fits exactly from being cut or wrapped by
        // rounding.
        const QRectF textRect(x, inner.top(), inner.right() - x + 1, inner.height());
        const bool wraps =
            m_options.narrowLayout && QFontMetrics(labelFont()).horizontalAdvance(label()) > qRound(textRect.width());
        const int flags = Qt::AlignLeft | Qt::AlignVCenter | (wraps ? Qt::TextWordWrap : 0);
        painter.drawText(textRect, flags, label());
    }
}
