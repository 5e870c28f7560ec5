/*
 * Lays out and paints information cards and pressable tiles in the theme's colours. The cards keep
 * the full value and cut or shrink the shown text again when the value or the size changes. The
 * buttons hand elevation, radius and border to KitButton and draw their own icon and label in
 * paintContent. A choice tile learns its state from outside: it is handed the selected title and
 * compares it with its own.
 */
#include "components/display_elements.h"

#include <cmath>

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include "components/form_heading.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_number.h"

IconContainer::IconContainer(const QColor &color, IconKind icon, const QString &title, QWidget *content,
                             QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_icon(icon)
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(15, 15, 15, 15);
    outer->setSpacing(15);
    auto *row = new QHBoxLayout;
    row->setSpacing(15);
    m_iconLabel = new QLabel(this);
    m_iconLabel->setObjectName(QStringLiteral("iconBadge"));
    m_iconLabel->setFixedSize(38, 38);
    m_iconLabel->setAlignment(Qt::AlignCenter);
    row->addWidget(m_iconLabel);
    QLabel *titleLabel = formHeading(title, {.scale = 1.2, .objectName = QStringLiteral("titleLabel")}, this);
    row->addWidget(titleLabel, 1);
    outer->addLayout(row);
    if (content) {
        // The container owns the content from here on; with null content only the heading row is
        // laid out.
        content->setParent(this);
        outer->addWidget(content);
    }
    restyle();
}

// Both the pixmap and the style sheet hold finished colours that do not follow the palette, so
// they are made again on each palette change. The icon's colour is chosen to contrast with the
// badge behind it.
void IconContainer::restyle()
{
    m_iconLabel->setPixmap(kitPixmap(m_icon, Theme::contrastingText(m_color), 22, devicePixelRatioF()));
    m_iconLabel->setStyleSheet(QStringLiteral("background: %1; border-radius: 6px;").arg(m_color.name()));
}

void IconContainer::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QWidget::changeEvent(event);
}

void IconContainer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Asked for at each paint, so the panel needs no part in restyle().
    painter.setBrush(panelColor());
    painter.drawRoundedRect(rect(), 8, 8);
}

TitleAndValue::TitleAndValue(const QString &title, const QString &value, const QString &tooltip, QWidget *parent)
    : QWidget(parent)
    , m_value(value)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 3, 0, 3);
    QLabel *titleLabel = formHeading(title, {.objectName = QStringLiteral("titleLabel")}, this);
    titleLabel->setFixedWidth(150);
    row->addWidget(titleLabel);
    m_valueLabel = new QLabel(this);
    m_valueLabel->setObjectName(QStringLiteral("valueLabel"));
    m_valueLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ignored keeps the text's width out of the layout. Otherwise a long value would widen the row
    // instead of being cut, and each cut would change the width it was measured for.
    m_valueLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_valueLabel->setToolTip(tooltip);
    row->addWidget(m_valueLabel, 1);
    elide();
}

void TitleAndValue::setValue(const QString &value)
{
    m_value = value;
    elide();
}

void TitleAndValue::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    elide();
}

// Cuts from m_value, not from the label's text, so a row that grows again shows what an earlier
// cut removed. The floor of 20 keeps a usable width while the label has next to none.
void TitleAndValue::elide()
{
    m_valueLabel->setText(
        m_valueLabel->fontMetrics().elidedText(m_value, Qt::ElideRight, qMax(20, m_valueLabel->width())));
}

StatisticsCard::StatisticsCard(const Options &options, QWidget *parent)
    : QWidget(parent)
    , m_options(options)
{
    // 10 of the width is the shadow's, right of the card.
    setMinimumWidth(minimumCardWidth + 10);
    // The card itself is at most 300 wide; with the shadow's 10 the widget reaches 310.
    setMaximumWidth(300 + 10);
    setFixedHeight(100);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *column = new QVBoxLayout(this);
    // The right margin includes the shadow's 10, which centres the texts on the card and not on
    // the widget.
    column->setContentsMargins(14, 8, 14 + 10, 8);
    column->setSpacing(5);
    column->addStretch();
    m_title = formHeading(
        options.title,
        {.scale = 1.4, .objectName = QStringLiteral("titleLabel"), .alignment = Qt::AlignCenter, .wordWrap = true},
        this);
    column->addWidget(m_title);
    m_value = new QLabel(this);
    m_value->setObjectName(QStringLiteral("valueLabel"));
    m_value->setFont(scaledFont(font(), 2.5, QFont::Bold));
    m_value->setAlignment(Qt::AlignCenter);
    // Its width is the card's: the type shrinks to it (fitValue), not the card to the value.
    m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    column->addWidget(m_value);
    column->addStretch();
    for (QLabel *label : {m_title, m_value}) {
        setTextColor(label, Qt::white);
    }
    if (!options.tooltip.isEmpty()) {
        // The help icon is in no layout; resizeEvent places it. Without a tooltip m_help is left
        // unset and has to be tested before use.
        m_help = new QLabel(this);
        m_help->setObjectName(QStringLiteral("helpIcon"));
        m_help->setPixmap(kitPixmap(IconKind::help, QColor(255, 255, 255, 128), 20, devicePixelRatioF()));
        m_help->setToolTip(options.tooltip);
    }
    // Comes last because it fills and measures both labels, which must exist by then.
    setValue(options.value);
}

QSize StatisticsCard::sizeHint() const
{
    return {300 + 10, 100};
}

void StatisticsCard::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_help)
        m_help->setGeometry(width() - 10 - 8 - 20, 100 - 8 - 20, 20, 20);
    fitValue();
}

// The title at 1.4 times the text size on one line, or smaller down to the text size and then on two
// lines; the value at 2.5 times, or smaller down to 1.2 times, as large as the card's width and the
// height the title leaves allow.
void StatisticsCard::fitValue()
{
    // Must match the column's side margins: a widget 310 wide leaves 310 - 14 - 24 = 272 for text.
    const int room = width() - 14 - (14 + 10);
    // 84 remain between the margins. A title 24 high and the spacing of 5 leave 55 for the value.
    const int height = 100 - 8 - 8;
    QFont title = scaledFont(font(), 1.0, QFont::Bold);
    int titleLines = 2;
    // Counts in whole tenths to avoid drift from repeated subtraction. The first size that fits on
    // one line wins; if none does, the text size and two lines set above stand.
    for (int tenths = 14; tenths >= 10; --tenths) {
        const QFont candidate = scaledFont(font(), tenths / 10.0, QFont::Bold);
        if (QFontMetrics(candidate).horizontalAdvance(m_title->text()) <= room) {
            title = candidate;
            titleLines = 1;
            break;
        }
    }
    // Setting a font makes the label lay itself out again, so an unchanged one is left alone.
    if (m_title->font() != title)
        m_title->setFont(title);
    const int titleHeight = QFontMetrics(title).lineSpacing() * titleLines;
    // Holds the title to the height reckoned with here, so that it cannot take room counted for
    // the value.
    m_title->setMaximumHeight(titleHeight);
    for (int tenths = 25; tenths >= 12; --tenths) {
        const QFont candidate = scaledFont(font(), tenths / 10.0, QFont::Bold);
        const QFontMetrics metrics(candidate);
        const bool fits =
            metrics.horizontalAdvance(m_value->text()) <= room && titleHeight + 5 + metrics.height() <= height;
        // The smallest size is taken even when it does not fit, so the loop ends with a font set.
        if (fits || tenths == 12) {
            if (m_value->font() != candidate)
                m_value->setFont(candidate);
            return;
        }
    }
}

// The text has to be set before fitValue, which measures it. Without a value the label is hidden
// and its text is empty, which differs from a value of 0.
void StatisticsCard::setValue(std::optional<double> value)
{
    m_options.value = value;
    m_value->setText(valueText());
    m_value->setVisible(value.has_value());
    fitValue();
}

QString StatisticsCard::valueText() const
{
    if (!m_options.value)
        return {};
    const double value = *m_options.value;
    // Whole numbers round halves away from zero: 2.5 gives 3 and -2.5 gives -3.
    QString text = m_options.wholeNumber ? QString::number(std::llround(value)) : formatDecimal(value);
    if (m_options.euro)
        text += QStringLiteral(" €");
    return text;
}

void StatisticsCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The card leaves shadowMargin free on all sides and a further 10 at the right, where the
    // shadow falls.
    const QRectF card(shadowMargin, shadowMargin, width() - 10 - 2 * shadowMargin, 100 - 2 * shadowMargin);
    const QColor fill = m_options.color.isValid() ? m_options.color : themeColors().primary;
    paintBoxDecoration(painter, card, shaddowContainer.withFill(fill));
    // A large, faint icon in the lower left corner, cut off by the card's edge.
    painter.save();
    QPainterPath clip;
    // The radius of 8 lets the clip cut the icon along a rounded corner.
    clip.addRoundedRect(card, 8, 8);
    painter.setClipPath(clip);
    // Of the icon's 100, 14 lie left of the card and 22 below it (100 - 78); the clip removes
    // both.
    painter.drawPixmap(QPointF(card.left() - 14, card.bottom() - 78),
                       kitPixmap(m_options.icon, QColor(255, 255, 255, 51), 100, devicePixelRatioF()));
    painter.restore();
}

NumpadButton::NumpadButton(const QString &label, std::optional<IconKind> icon, QWidget *parent)
    : KitButton(parent)
    , m_label(label)
    , m_icon(icon)
{
    // paintContent draws from m_label; the button's own text still names it to assistive tools
    // when just an icon is shown.
    setText(label);
    setElevation(2);
    setRadius(10);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void NumpadButton::setForeground(const QColor &color)
{
    m_foreground = color;
    update();
}

QSize NumpadButton::sizeHint() const
{
    return {72, 64};
}

void NumpadButton::paintContent(QPainter &painter, const QRectF &inner)
{
    // An invalid colour, as before any setForeground, means the theme's colour at the time of
    // painting.
    const QColor foreground = m_foreground.isValid() ? m_foreground : themeColors().onSurface;
    // With an icon the label is not drawn at all.
    if (m_icon) {
        const int size = 28;
        painter.drawPixmap(QPointF(inner.center().x() - size / 2.0, inner.center().y() - size / 2.0),
                           kitPixmap(*m_icon, foreground, size, devicePixelRatioF()));
        return;
    }
    painter.setPen(foreground);
    painter.setFont(scaledFont(font(), 2.0, QFont::Bold));
    painter.drawText(inner, Qt::AlignCenter, m_label);
}

IconChoice::IconChoice(IconKind icon, const QString &title, QWidget *parent)
    : KitButton(parent)
    , m_icon(icon)
    , m_title(title)
{
    setText(title);
}

// The chosen state shows in the icon's colour as soon as the tile repaints, without a fade.
QPixmap IconChoice::iconPixmap(int size) const
{
    return kitPixmap(m_icon, m_chosen ? themeColors().primary : themeColors().onSurface, size, devicePixelRatioF());
}

PaymentMethod::PaymentMethod(IconKind icon, const QString &title, QWidget *parent)
    : IconChoice(icon, title, parent)
{
    setRadius(12);
    // In a constructor the call reaches this class's own sizeHint, not one of a subclass.
    setFixedSize(sizeHint());
    setBorderStrength(0);
}

QSize PaymentMethod::sizeHint() const
{
    return {105 + 2 * outerMargin, 80 + 2 * outerMargin};
}

void PaymentMethod::setSelectedTitle(const QString &selected)
{
    const bool chosen = selected == m_title;
    // Set before the early return, so that a repeated call with the same selection still takes up
    // a changed theme colour.
    setBorderColor(themeColors().primary);
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    // No start value is given, so the fade begins at the border's present strength. The animation
    // deletes itself when it ends.
    auto *fade = new QPropertyAnimation(this, "borderStrength", this);
    fade->setDuration(200);
    fade->setEndValue(chosen ? 1.0 : 0.0);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

void PaymentMethod::paintContent(QPainter &painter, const QRectF &inner)
{
    const QColor foreground = themeColors().onSurface;
    const int iconSize = 28;
    const QFontMetrics metrics(font());
    const qreal total = iconSize + 7 + metrics.height();
    const qreal top = inner.center().y() - total / 2;
    painter.drawPixmap(QPointF(inner.center().x() - iconSize / 2.0, top), iconPixmap(iconSize));
    painter.setPen(foreground);
    painter.setFont(font());
    painter.drawText(QRectF(inner.left() + 5, top + iconSize + 7, inner.width() - 10, metrics.height()),
                     Qt::AlignCenter, metrics.elidedText(m_title, Qt::ElideRight, qRound(inner.width() - 10)));
}

PaymentTypeBox::PaymentTypeBox(IconKind icon, const QString &title, QWidget *parent)
    : IconChoice(icon, title, parent)
{
    setRadius(10);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A click only reports the title; the tile's look changes through setSelectedType.
    connect(this, &QAbstractButton::clicked, this, [this] { Q_EMIT typeChosen(m_title); });
}

QSize PaymentTypeBox::sizeHint() const
{
    // Padding, icon, gap, text and padding: a title 40 wide needs 83 and gets the minimum of 100,
    // one 80 wide gets 123. These numbers must agree with paintContent.
    const int width = 8 + 22 + 5 + fontMetrics().horizontalAdvance(m_title) + 8;
    return {qMax(100, width) + 2 * outerMargin, 22 + 16 + 2 * outerMargin};
}

void PaymentTypeBox::setSelectedType(const QString &selected)
{
    m_chosen = selected == m_title;
    // An unchosen tile gets a transparent border, where PaymentMethod fades the border's strength
    // instead.
    setBorderColor(m_chosen ? themeColors().primary : QColor(Qt::transparent));
}

void PaymentTypeBox::paintContent(QPainter &painter, const QRectF &inner)
{
    const QRectF content = inner.adjusted(8, 8, -8, -8);
    const QColor foreground = themeColors().onSurface;
    painter.drawPixmap(QPointF(content.left(), content.center().y() - 11), iconPixmap(22));
    painter.setPen(foreground);
    painter.setFont(font());
    // 27 is the icon's 22 and the gap of 5. The title is not elided, so it relies on the width
    // sizeHint asks for.
    painter.drawText(content.adjusted(27, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}

PosPaymentButton::PosPaymentButton(IconKind icon, const QString &label, QWidget *parent)
    : KitButton(parent)
    , m_icon(icon)
{
    // Only the icon is painted, so the label is given as tooltip and accessible name.
    setToolTip(label);
    setAccessibleName(label);
    setElevation(2);
    setRadius(10);
    setFixedSize(sizeHint());
}

QSize PosPaymentButton::sizeHint() const
{
    return {50 + 2 * outerMargin, 50 + 2 * outerMargin};
}

void PosPaymentButton::paintContent(QPainter &painter, const QRectF &inner)
{
    const int size = 24;
    painter.drawPixmap(QPointF(inner.center().x() - size / 2.0, inner.center().y() - size / 2.0),
                       kitPixmap(m_icon, themeColors().onSurface, size, devicePixelRatioF()));
}
