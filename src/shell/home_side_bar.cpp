/*
 * Builds and paints a foldable navigation column: a head with logo and workshop text, a scrolling
 * list of entries, and a toggle below. The bar keeps the entry list, marked index, badge count and
 * fold state, and pushes them to its buttons, so a count set before the entries still appears. A
 * click on an entry just emits entryChosen; the mark moves when the owner calls selectPage or
 * setSelectedIndex. The logo box is drawn on a worker and returns to the UI thread through a
 * future watcher.
 */
#include "shell/home_side_bar.h"

#include <QFutureWatcher>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>

#include "assets/assets.h"
#include "components/theme.h"
#include "platform/picture_bytes.h"

namespace home {

namespace {

constexpr int entryHeight = 44;
constexpr int entryIconSize = 22;
constexpr int logoBoxWidth = 210;
constexpr int logoBoxHeight = 90;
constexpr int toggleMs = 300;

// The white box of the head with the logo scaled to fit inside it: the shop's logo read from its bytes,
// or the program's own when they hold no picture. Either is read afresh and let go once drawn: the box
// is all the head shows, and a shop's logo can be megabytes of pixels at its own size. Drawn on a
// worker: reading the program's logo at its own size held the UI thread some 10 ms at every sign-in.
QImage logoBox(const QByteArray &logoBytes, qreal devicePixelRatio)
{
    QImage logo;
    if (!logoBytes.isEmpty())
        loadPicture(logo, logoBytes);
    // Covers empty bytes as well as bytes that gave no picture.
    if (logo.isNull())
        logo = assetImage(QStringLiteral("assets/logo.png"));
    // Sized in device pixels: a ratio of 1.5 gives 315 x 135. With the ratio set on the image
    // before the painter opens, the drawing below stays in logical units of 210 x 90.
    QImage box(qRound(logoBoxWidth * devicePixelRatio), qRound(logoBoxHeight * devicePixelRatio),
               QImage::Format_ARGB32_Premultiplied);
    box.setDevicePixelRatio(devicePixelRatio);
    // A new QImage holds undefined pixels; clearing them also keeps the corners outside the
    // rounded box transparent.
    box.fill(Qt::transparent);
    QPainter painter(&box);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, logoBoxWidth, logoBoxHeight), 10, 10);
    painter.fillPath(path, Qt::white);
    if (!logo.isNull()) {
        // The inner area is 194 x 74. A 400 x 100 logo is limited by its width (factor 0.485) and
        // becomes 194 x 48.5, placed at x 8, y 20.75. Smaller logos are enlarged the same way.
        const QRectF inner(8, 8, logoBoxWidth - 16, logoBoxHeight - 16);
        const QSizeF size = QSizeF(logo.size()).scaled(inner.size(), Qt::KeepAspectRatio);
        const QRectF target(inner.center().x() - size.width() / 2, inner.center().y() - size.height() / 2, size.width(),
                            size.height());
        painter.drawImage(target, logo, QRectF(logo.rect()));
    }
    return box;
}

} // namespace

SideBarButton::SideBarButton(const SideBarEntry &entry, QWidget *parent)
    : HoverButton(parent)
    , m_entry(entry)
{
    // Takes what follows the first dot of the status text, so "a.b" gives "bSideBarButton"; a text
    // without a dot leaves the bare suffix.
    setObjectName(homeStatusText(entry.page).section(u'.', 1) + QStringLiteral("SideBarButton"));
    setText(entry.text);
    setCursor(Qt::PointingHandCursor);
    // Reachable by Tab, while a mouse click leaves the keyboard focus where it was.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void SideBarButton::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    update();
}

// A folded button paints no label, so the tooltip carries the text instead.
void SideBarButton::setExtended(bool extended)
{
    m_extended = extended;
    setToolTip(extended ? QString() : m_entry.text);
    update();
}

// Without a value the badge disappears; a count of 0 is still drawn as "0".
void SideBarButton::setBadge(std::optional<int> count)
{
    m_badge = count;
    update();
}

// The Fixed vertical policy makes the height binding; the width is just a preference that the
// Expanding policy stretches.
QSize SideBarButton::sizeHint() const
{
    return {HomeSideBar::collapsedWidth, entryHeight};
}

// Paints fill, icon, badge and label in that order, so the badge lies over the icon's corner.
// Theme colours are read at each paint, not stored.
void SideBarButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors &colors = themeColors();
    const QRectF box = QRectF(rect()).adjusted(8, 3, -8, -3);
    if (m_selected || isHovered() || isDown()) {
        QColor fill = colors.onPrimary;
        // Selection outweighs hover and press: a selected entry keeps 0.22 under the mouse.
        fill.setAlphaF(m_selected ? 0.22 : 0.10);
        QPainterPath path;
        path.addRoundedRect(box, 8, 8);
        painter.fillPath(path, fill);
    }

    QColor ink = colors.onPrimary;
    ink.setAlphaF(m_selected ? 1.0 : 0.82);
    const qreal ratio = devicePixelRatioF();
    // Extended, the icon starts at 8 + 12 = 20. Folded, it is centred in the current width, which
    // is still shrinking while the animation runs.
    const int iconLeft = m_extended ? int(box.left()) + 12 : (width() - entryIconSize) / 2;
    const QRect iconRect(iconLeft, (height() - entryIconSize) / 2, entryIconSize, entryIconSize);
    painter.drawPixmap(iconRect, homeIconPixmap(m_entry.icon, ink, entryIconSize, ratio));

    if (m_badge) {
        const QString count = QString::number(*m_badge);
        QFont badgeFont = font();
        badgeFont.setPixelSize(11);
        badgeFont.setBold(true);
        // A 7 px wide digit needs 17 and gets the minimum of 18, a circle at this height and
        // radius; 21 px of digits give a pill of 31.
        const int badgeWidth = qMax(18, QFontMetrics(badgeFont).horizontalAdvance(count) + 10);
        const QRectF badgeRect(iconRect.right() - 6, iconRect.top() - 7, badgeWidth, 18);
        QPainterPath pill;
        pill.addRoundedRect(badgeRect, 9, 9);
        painter.fillPath(pill, colors.secondary);
        painter.setFont(badgeFont);
        painter.setPen(colors.onSecondary);
        painter.drawText(badgeRect, Qt::AlignCenter, count);
    }

    // Leaving after the badge, not before it, keeps the count visible on a folded bar.
    if (!m_extended)
        return;
    QFont label = font();
    label.setPixelSize(15);
    label.setWeight(m_selected ? QFont::Bold : QFont::Medium);
    painter.setFont(label);
    painter.setPen(ink);
    // At a button width of 250 the icon's right edge is 41 and the box ends at 242, so the text
    // runs from 57 for 181 px and stops 4 px inside the box.
    const QRectF textRect(iconRect.right() + 16, box.top(), box.right() - iconRect.right() - 20, box.height());
    painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                     QFontMetrics(label).elidedText(text(), Qt::ElideRight, int(textRect.width())));
}

HomeSideBar::HomeSideBar(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("homeSideBar"));
    setFixedWidth(extendedWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(0);

    m_head = new QWidget(this);
    auto *headLayout = new QVBoxLayout(m_head);
    headLayout->setContentsMargins(5, 5, 5, 10);
    headLayout->setSpacing(8);
    m_logoLabel = new QLabel(m_head);
    m_logoLabel->setObjectName(QStringLiteral("sideBarLogoLabel"));
    // The fixed size reserves the space, so the head does not jump when the drawn box arrives from
    // the worker.
    m_logoLabel->setFixedSize(logoBoxWidth, logoBoxHeight);
    headLayout->addWidget(m_logoLabel, 0, Qt::AlignHCenter);
    m_workshopLabel = new QLabel(m_head);
    m_workshopLabel->setObjectName(QStringLiteral("workshopNumberLabel"));
    QFont bold = m_workshopLabel->font();
    bold.setBold(true);
    m_workshopLabel->setFont(bold);
    m_workshopLabel->setAlignment(Qt::AlignHCenter);
    headLayout->addWidget(m_workshopLabel);
    layout->addWidget(m_head);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("sideBarScrollArea"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The entry holder follows the viewport's width, so the buttons narrow and widen with the bar.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    auto *entryHolder = new QWidget(scroll);
    m_entryLayout = new QVBoxLayout(entryHolder);
    m_entryLayout->setContentsMargins(0, 0, 0, 0);
    m_entryLayout->setSpacing(2);
    // This stretch stays the last item, because setEntries inserts buttons in front of it; it
    // keeps them packed at the top.
    m_entryLayout->addStretch(1);
    scroll->setWidget(entryHolder);
    // The list takes the spare height and scrolls within it, so the toggle below stays reachable
    // however many entries there are.
    layout->addWidget(scroll, 1);

    m_toggle = new QToolButton(this);
    m_toggle->setObjectName(QStringLiteral("sideBarToggleButton"));
    m_toggle->setAutoRaise(true);
    m_toggle->setIconSize(QSize(22, 22));
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; padding: 8px; }"));
    layout->addWidget(m_toggle, 0, Qt::AlignHCenter);
    connect(m_toggle, &QToolButton::clicked, this, [this] { setExtended(!m_extended); });

    m_widthAnimation = new QVariantAnimation(this);
    m_widthAnimation->setDuration(toggleMs);
    m_widthAnimation->setEasingCurve(QEasingCurve::InOutCubic);
    // Fixing the width at every step lets the surrounding layout hand the freed space over
    // gradually.
    connect(m_widthAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { setFixedWidth(value.toInt()); });

    connect(&Theme::instance(), &Theme::changed, this, [this] { updateHead(); });
    updateHead();
}

// Replaces all buttons, then reapplies fold state, mark and badge from the bar's own fields. An
// equal list changes nothing.
void HomeSideBar::setEntries(const QList<SideBarEntry> &entries)
{
    if (entries == m_entries)
        return;
    m_entries = entries;
    // Deleting a button also removes it from the layout and drops its click connection, so the new
    // ones can be inserted from position 0.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        auto *button = new SideBarButton(m_entries[i], this);
        button->setExtended(m_extended);
        m_entryLayout->insertWidget(int(i), button);
        m_buttons.append(button);
        // The captured index stays valid because buttons and entries are replaced together.
        connect(button, &QAbstractButton::clicked, this, [this, i] { Q_EMIT entryChosen(m_entries[i].page); });
    }
    // The mark is kept by position, not by page: index 4 with a new list of three falls back to 0.
    if (m_selected >= m_entries.size())
        m_selected = 0;
    setSelectedIndex(m_selected);
    applyBadge();
}

// An index outside the list, such as -1, leaves no button marked.
void HomeSideBar::setSelectedIndex(int index)
{
    m_selected = index;
    for (qsizetype i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setSelected(i == index);
}

// Marks the first entry for the page; a page without an entry leaves the previous mark in place.
void HomeSideBar::selectPage(HomeStatus page)
{
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].page == page) {
            setSelectedIndex(int(i));
            return;
        }
    }
}

void HomeSideBar::setWarningPartsCount(int count)
{
    m_warningPartsCount = count;
    applyBadge();
}

// Also clears the badge on buttons of other pages. It must run after the buttons are rebuilt, as
// new ones start without the kept count.
void HomeSideBar::applyBadge()
{
    for (SideBarButton *button : std::as_const(m_buttons))
        button->setBadge(button->entry().page == HomeStatus::inventory ? std::optional<int>(m_warningPartsCount)
                                                                       : std::nullopt);
}

void HomeSideBar::setLogo(const QByteArray &logoBytes)
{
    if (logoBytes == m_logoBytes)
        return;
    m_logoBytes = logoBytes;
    // Storing the ratio here keeps the next updateHead from drawing the same box again.
    m_logoBoxRatio = devicePixelRatioF();
    drawLogoBox();
}

// Deleting the old watcher does not stop its job; the result merely has no receiver. Until the new
// box is ready, the label keeps what it showed.
void HomeSideBar::drawLogoBox()
{
    // The newest bytes and ratio win: a box still being drawn for older ones is never shown.
    delete m_logoDrawing;
    auto *drawing = new QFutureWatcher<QImage>(this);
    m_logoDrawing = drawing;
    // Connected before setFuture, so that a job finishing quickly is not missed. The conversion to
    // QPixmap happens here because it belongs on the UI thread.
    connect(drawing, &QFutureWatcherBase::finished, this, [this, drawing] {
        m_logoLabel->setPixmap(QPixmap::fromImage(drawing->result()));
        // Cleared so the next drawLogoBox does not delete this watcher a second time; deleteLater
        // is needed because its own signal is still being delivered.
        m_logoDrawing = nullptr;
        drawing->deleteLater();
    });
    // The worker gets its own copies of bytes and ratio, so setLogo may change the members
    // meanwhile.
    drawing->setFuture(QtConcurrent::run(logoBox, m_logoBytes, m_logoBoxRatio));
}

void HomeSideBar::setWorkshopText(const QString &text)
{
    m_workshopLabel->setText(text);
}

void HomeSideBar::setExtended(bool extended)
{
    if (extended == m_extended)
        return;
    m_extended = extended;
    // The toggle sits outside the head and therefore remains when the head is hidden.
    m_head->setVisible(extended);
    for (SideBarButton *button : std::as_const(m_buttons))
        button->setExtended(extended);
    m_widthAnimation->stop();
    // Starting from the present width lets a toggle in mid-animation turn round smoothly: caught
    // at 140 px, it goes on from 140.
    m_widthAnimation->setStartValue(width());
    m_widthAnimation->setEndValue(extended ? extendedWidth : collapsedWidth);
    m_widthAnimation->start();
    updateHead();
}

void HomeSideBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
}

void HomeSideBar::updateHead()
{
    const ThemeColors &colors = themeColors();
    // Drawn again only for new bytes or another pixel ratio: the head is updated on every fold.
    if (m_logoBoxRatio != devicePixelRatioF()) {
        // Stored first, because drawLogoBox passes this member on to the worker.
        m_logoBoxRatio = devicePixelRatioF();
        drawLogoBox();
    }
    setTextColor(m_workshopLabel, Qt::white);
    // The icon is a pixmap in a fixed colour, so it has to be made anew after a theme change as
    // well as after a fold.
    m_toggle->setIcon(QIcon(homeIconPixmap(m_extended ? HomeIcon::chevronLeft : HomeIcon::chevronRight,
                                           colors.onPrimary, 22, devicePixelRatioF())));
    m_toggle->setToolTip(m_extended ? QStringLiteral("Einklappen") : QStringLiteral("Ausklappen"));
    update();
}

} // namespace home
