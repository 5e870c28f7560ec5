/*
 * Draws the parts the kiosk steps share: the tappable tile, the label and button helpers, and the
 * frame with its two arrows. A step gives the frame its options and then either one fixed widget
 * or a count with a builder for items. The frame reads the bloc's state in refresh() and answers
 * the arrows by adding events to the bloc, so it does not change the step itself. It subscribes to
 * nothing: whoever owns it calls refresh() after a state change, or arrow, spinner and items keep
 * showing the old state.
 */
#include "features/kiosk/screens/kiosk_step_template.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/busy_indicator.h"
#include "components/click_release.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/font_scale.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/masonry_layout.h"
#include "components/page_scroll_area.h"
#include "components/theme.h"
#include "core/bloc/text_controller.h"
#include "features/kiosk/blocs/kiosk_bloc.h"

namespace kiosk {

KioskTile::KioskTile(QWidget *parent)
    : QFrame(parent)
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    restyle();
}

// The look lives wholly in the style sheet, so a changed flag shows only after restyle().
void KioskTile::setChosen(bool chosen)
{
    m_chosen = chosen;
    restyle();
}

void KioskTile::setFillColor(const QColor &color)
{
    m_fill = color;
    restyle();
}

void KioskTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A release that is no click, or one on a tile that is not tappable, goes on to QFrame, which
    // leaves it to the parent widget.
    if (isClickRelease(this, event) && m_tappable) {
        // Taken here, so that a tile inside a tappable panel does not also tap the panel.
        event->accept();
        Q_EMIT tapped();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void KioskTile::changeEvent(QEvent *event)
{
    // The border and the default fill come from the theme's colours, so a palette change has to
    // rebuild the sheet.
    if (event->type() == QEvent::PaletteChange)
        restyle();
    QFrame::changeEvent(event);
}

void KioskTile::restyle()
{
    const ThemeColors &colors = Theme::instance().colors();
    // The alpha of 51 out of 255 makes the grey one fifth opaque. HexArgb writes the alpha first,
    // so an unchosen tile gets "1px solid #339e9e9e".
    QColor border = m_chosen ? colors.primary : QColor(0x9e, 0x9e, 0x9e, 51);
    // A fill that was never set is an invalid QColor and gives way to the theme's panel colour.
    const QColor fill = m_fill.isValid() ? m_fill : colors.panel;
    // The class sits in a namespace, which a style sheet's type selector writes with "--".
    const QString sheet = QStringLiteral("kiosk--KioskTile{background:%1;border:%2px solid %3;border-radius:12px;}")
                              .arg(fill.name(QColor::HexArgb), m_chosen ? QStringLiteral("2") : QStringLiteral("1"),
                                   border.name(QColor::HexArgb));
    // Setting a style sheet changes the palette, which lands here again.
    if (sheet != styleSheet())
        setStyleSheet(sheet);
}

QLabel *kioskLabel(const QString &text, qreal scale, bool bold, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    // Shop data and customer input land in these labels; as plain text, a "<" in them is shown and
    // not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    // Unscaled, the size stays inherited from the style sheet.
    QFont font = scale != 1.0 ? fontScaledInItsUnit(label->font(), scale) : label->font();
    font.setBold(bold);
    label->setFont(font);
    return label;
}

QLabel *kioskHint(const QString &text, qreal scale, QWidget *parent)
{
    QLabel *label = kioskLabel(text, scale, false, parent);
    setTextColor(label, Theme::instance().colors().muted);
    return label;
}

ContainerIconButton *kioskButton(const QString &text, std::optional<IconKind> icon, QWidget *parent, bool expand)
{
    return new ContainerIconButton({.text = text, .icon = icon, .verticalPadding = 14, .expand = expand}, parent);
}

// `box` must not have a layout yet, as this gives it one. The equal stretches above and below keep
// message and button in the middle.
QAbstractButton *fillKioskRetryBox(QWidget *box, const QString &message, const QString &labelName,
                                   const QString &buttonName)
{
    auto *layout = new QVBoxLayout(box);
    layout->addStretch(1);
    QLabel *label = kioskLabel(message, 1.2, true, box);
    label->setObjectName(labelName);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
    QAbstractButton *retry = kioskButton(QStringLiteral("Erneut versuchen"), IconKind::update, box);
    retry->setObjectName(buttonName);
    layout->addWidget(retry, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return retry;
}

// Builds the header and an empty body. The forward arrow has no icon until setContent() or
// setItems() runs the first refresh(). The options are kept for the frame's whole life, so what
// their callbacks capture must live as long or be guarded.
KioskStepTemplate::KioskStepTemplate(KioskContext context, KioskStepOptions options, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_options(std::move(options))
{
    setObjectName(QStringLiteral("kioskStepTemplate"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSpacing(0);

    auto *header = new QHBoxLayout();
    m_back = iconToolButton(kitIcon(IconKind::arrowBack, QColor(0xf4, 0x43, 0x36)),
                            QStringLiteral("previousStepButton"), QStringLiteral("vorheriger Schritt"), 36, this);
    connect(m_back, &QToolButton::clicked, this, &KioskStepTemplate::pressBack);
    header->addWidget(m_back, 0, Qt::AlignTop);

    auto *titles = new QVBoxLayout();
    titles->setContentsMargins(0, 20, 0, 0);
    auto *title =
        kioskLabel(QStringLiteral("Schritt %1: %2").arg(m_options.stepNumber).arg(m_options.title), 1.5, true, this);
    title->setObjectName(QStringLiteral("stepTitleLabel"));
    title->setAlignment(Qt::AlignCenter);
    auto *subtitle = kioskLabel(m_options.subtitle, 1.0, false, this);
    subtitle->setObjectName(QStringLiteral("stepSubtitleLabel"));
    subtitle->setAlignment(Qt::AlignCenter);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    header->addLayout(titles, 1);

    m_forward = new QToolButton(this);
    m_forward->setObjectName(QStringLiteral("nextStepButton"));
    m_forward->setToolTip(QStringLiteral("nächster Schritt"));
    m_forward->setIconSize(QSize(36, 36));
    m_forward->setAutoRaise(true);
    connect(m_forward, &QToolButton::clicked, this, &KioskStepTemplate::pressForward);
    header->addWidget(m_forward, 0, Qt::AlignTop);
    outer->addLayout(header);
    outer->addSpacing(40);

    m_body = new QVBoxLayout();
    m_body->setContentsMargins(0, 0, 0, 0);
    outer->addLayout(m_body, 1);
}

namespace {

// The step's content lies on the step area's own colour.
QScrollArea *kioskScrollArea(QWidget *parent)
{
    QScrollArea *scroll = framelessScrollArea(parent, QString());
    const QString surface = Theme::instance().colors().surface.name();
    // The rule matches scroll areas but not the viewport, a plain widget, which therefore gets the
    // same colour through its palette.
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:%1;}").arg(surface));
    scroll->viewport()->setAutoFillBackground(true);
    QPalette palette = scroll->viewport()->palette();
    palette.setColor(QPalette::Window, Theme::instance().colors().surface);
    scroll->viewport()->setPalette(palette);
    return scroll;
}

void kioskPaintSurface(QWidget *widget)
{
    // Without this a child widget does not paint its palette's window colour and the colour set
    // below would not show.
    widget->setAutoFillBackground(true);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, Theme::instance().colors().surface);
    widget->setPalette(palette);
}

} // namespace

// The scroll area takes ownership of `content`, which should already have its layout. No builder
// is set on this path, so refresh() then updates the arrow alone.
void KioskStepTemplate::setContent(QWidget *content)
{
    kioskPaintSurface(content);
    auto *scroll = kioskScrollArea(this);
    scroll->setWidget(content);
    m_body->addWidget(scroll, 1);
    refresh();
}

// Once m_builder is set, refresh() uses the items' host and the spinner, so both must exist before
// the call at the end. That call already builds the first items unless the kiosk is loading.
void KioskStepTemplate::setItems(std::function<int()> count, std::function<QWidget *(int)> builder)
{
    m_count = std::move(count);
    m_builder = std::move(builder);
    QScrollArea *scroll = kioskScrollArea(this);
    scroll->setObjectName(QStringLiteral("stepItemsScroll"));
    m_itemsHost = new QWidget(scroll);
    kioskPaintSurface(m_itemsHost);
    if (m_options.useGrid) {
        m_grid = new MasonryLayout(m_options.tileWidth, m_itemsHost);
        m_grid->setSpacingBoth(20);
        // The step may not yet sit in its final window here, so window() can still be a bare
        // parent; rebuildItems() sets the reference again.
        m_grid->setWidthReference(window());
    } else {
        m_list = new QVBoxLayout(m_itemsHost);
        m_list->setContentsMargins(0, 0, 0, 0);
        m_list->setSpacing(20);
        m_list->addStretch(1);
    }
    scroll->setWidget(m_itemsHost);
    m_body->addWidget(scroll, 1);
    auto *spinner = new BusyIndicator(36, this);
    m_spinner = spinner;
    m_body->addWidget(spinner, 1, Qt::AlignCenter);
    refresh();
}

int KioskStepTemplate::columnCount() const
{
    // Measured on the window, like the grid's own width reference, and not on the frame. A list
    // has one column.
    return m_grid ? MasonryLayout::columnsFor(window()->width(), m_options.tileWidth, int(m_items.size())) : 1;
}

void KioskStepTemplate::refresh()
{
    // A step without isReady counts as ready.
    const bool ready = !m_options.isReady || m_options.isReady();
    // With greyWhenNotReady off the arrow stays green even when the step is not ready;
    // pressForward() still refuses then.
    m_forwardGreen = ready || !m_options.greyWhenNotReady;
    m_forward->setIcon(
        kitIcon(IconKind::chevronRight, m_forwardGreen ? QColor(0x4c, 0xaf, 0x50) : QColor(0x9e, 0x9e, 0x9e)));
    m_forward->setProperty("green", m_forwardGreen);
    if (!m_builder)
        return;
    const bool loading = m_context.bloc->state().loading;
    m_spinner->setVisible(loading);
    // The host's parent is the scroll area's viewport and the next one up the scroll area itself,
    // which gives way to the spinner as a whole.
    m_itemsHost->parentWidget()->parentWidget()->setVisible(!loading);
    if (!loading)
        rebuildItems();
}

void KioskStepTemplate::rebuildItems()
{
    if (m_grid && m_grid->parentWidget() && window())
        m_grid->setWidthReference(window());
    // An item may already have been destroyed, hence the guarded pointers. hide() takes the old
    // tile away at once, while deleteLater() waits for the event loop, so a tile whose tap led
    // here outlives its own mouse handler.
    for (const QPointer<QWidget> &item : std::as_const(m_items)) {
        if (item) {
            item->hide();
            item->deleteLater();
        }
    }
    m_items.clear();
    const int count = m_count();
    for (int i = 0; i < count; ++i) {
        QWidget *item = m_builder(i);
        item->setParent(m_itemsHost);
        // The list ends in a stretch that must stay last. With the stretch alone count() is 1 and
        // the first tile goes to index 0, the second to index 1.
        if (m_grid)
            m_grid->addWidget(item);
        else
            m_list->insertWidget(m_list->count() - 1, item);
        // setParent() leaves a widget hidden, so each new tile has to be shown.
        item->show();
        m_items << item;
    }
}

void KioskStepTemplate::pressForward()
{
    // Asked afresh, as the arrow's colour dates from the last refresh() and text may have been
    // typed since. A step that is not ready and has no onNotReady ignores the press.
    if (!m_options.isReady || m_options.isReady()) {
        m_context.bloc->add(kiosk::NextStep{});
        return;
    }
    if (m_options.onNotReady)
        m_options.onNotReady();
}

void KioskStepTemplate::pressBack()
{
    // A step with onBack leaves the flow: the kiosk is reset first, and the callback, which may
    // close the page, runs last.
    if (m_options.onBack) {
        m_context.bloc->add(kiosk::ResetKiosk{});
        m_options.onBack();
        return;
    }
    m_context.bloc->add(kiosk::LastStep{});
}

} // namespace kiosk
