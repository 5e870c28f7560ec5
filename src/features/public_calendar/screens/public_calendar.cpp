/*
 * Shows a branch's free slots week by week and passes a chosen one to the booking dialog. Clicks
 * on arrows and day chips become bloc events; the bloc answers with stateChanged, onState() deals
 * with the error bar, and render() rebuilds chips and cards from the current state. The booking
 * view and the confirmation are both built once and then switched by visibility. The greeting
 * follows the store's state on a separate path. buildPublicCalendarPage() wires it all up and
 * requests the first week only after the page is connected.
 */
#include "features/public_calendar/screens/public_calendar.h"

#include <QCoro/QCoroTask>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "calendar_repository/api_calendar_repository.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/page_scroll_area.h"
#include "components/style.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "core/utils/text_helpers.h"
#include "features/public_calendar/blocs/public_calendar_bloc.h"
#include "features/public_calendar/dialogs/book_timeslot_dialog.h"
#include "features/store/blocs/store_bloc.h"

using namespace store;

namespace public_calendar {

namespace public_calendar_page {

QLabel *textLabel(const QString &text, int pixelSize, bool bold, bool grey, QWidget *parent)
{
    QLabel *label = publicCalendarLabel(text, pixelSize, bold, grey, parent);
    label->setAlignment(Qt::AlignHCenter);
    return label;
}

// The check mark of the confirmation: a filled circle in the primary colour with the mark cut in.
QPixmap bookedPixmap(int size)
{
    QPixmap pixmap(size, size);
    // A new pixmap has undefined content, so it is cleared first; otherwise the corners around the
    // circle could show garbage.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(themeColors().primary);
    // The measures scale with the size: for 150 the circle is inset by 9 and 132 across, and the
    // mark is 90 wide, drawn 30 from the left and top.
    painter.drawEllipse(QRectF(size * 0.06, size * 0.06, size * 0.88, size * 0.88));
    const int mark = int(size * 0.6);
    painter.drawPixmap((size - mark) / 2, (size - mark) / 2, kitPixmap(IconKind::check, themeColors().onPrimary, mark));
    return pixmap;
}

// Holds `widget` in the middle, as wide as the page allows up to the widget's maximum width.
QHBoxLayout *centredRow(QWidget *widget)
{
    // The row relies on three things together: the expanding policy, the heavy stretch of 100
    // against 1, and the maximum width set by the caller. In a row 1000 wide a widget limited to
    // 520 stops there, and the two outer stretches share the remaining 480.
    widget->setSizePolicy(QSizePolicy::Expanding, widget->sizePolicy().verticalPolicy());
    auto *row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(widget, 100);
    row->addStretch(1);
    return row;
}

} // namespace public_calendar_page

using namespace public_calendar_page;

// A chip is a snapshot: name, date and selection are fixed when it is made. It is not checkable,
// so a click does not alter its look; the new selection appears when render() replaces the chips.
PublicCalendarDayChip::PublicCalendarDayChip(const QString &weekdayName, const QString &dateText, bool selected,
                                             QWidget *parent)
    : QAbstractButton(parent)
    , m_weekdayName(weekdayName)
    , m_dateText(dateText)
    , m_selected(selected)
{
    setObjectName(QStringLiteral("dayChip"));
    setCursor(Qt::PointingHandCursor);
    // The texts are painted by hand and never set as the button's text, so assistive tools need
    // them given here.
    setAccessibleName(weekdayName + u' ' + dateText);
    setCheckable(false);
}

// Measures with the same two fonts that paintEvent() uses, so a font change has to be made in
// both. The wider text gets 28 added and the result is at least 56: a text of 40 gives 68, one of
// 20 would give 48 and becomes 56.
QSize PublicCalendarDayChip::sizeHint() const
{
    const QFontMetrics bold(TextStyle{14, 700}.font(font()));
    const QFontMetrics small(TextStyle{12, 400}.font(font()));
    const int width = qMax(bold.horizontalAdvance(m_weekdayName), small.horizontalAdvance(m_dateText)) + 28;
    return {qMax(width, 56), 50};
}

void PublicCalendarDayChip::paintEvent(QPaintEvent *)
{
    const ThemeColors &colors = themeColors();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border is centred on the box's edge, so half of its width lies outside; the inset of 1
    // keeps even the 1.5 pen from being clipped.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = colors.primary;
    fill.setAlphaF(0.12);
    QColor border = m_selected ? colors.primary : colors.outline;
    painter.setPen(QPen(border, m_selected ? 1.5 : 1));
    painter.setBrush(m_selected ? QBrush(fill) : QBrush(Qt::NoBrush));
    painter.drawRoundedRect(box, 8, 8);
    // At the hinted height of 50 the box runs from 1 to 49. The weekday is centred between 6 and
    // 27 and the date between 26 and 44, which leaves both lines clear of the border.
    const QRectF top(box.left(), box.top() + 5, box.width(), box.height() / 2 - 3);
    const QRectF bottom(box.left(), box.center().y() + 1, box.width(), box.height() / 2 - 6);
    painter.setFont(TextStyle{14, 700}.font(font()));
    painter.setPen(m_selected ? colors.primary : colors.onSurface);
    painter.drawText(top, Qt::AlignCenter, m_weekdayName);
    painter.setFont(TextStyle{12, 400}.font(font()));
    painter.setPen(colors.onSurface);
    painter.drawText(bottom, Qt::AlignCenter, m_dateText);
}

PublicCalendarSlotCard::PublicCalendarSlotCard(PublicCalendarTimeSlot slot, QWidget *parent)
    : KitButton(parent)
    , m_slot(std::move(slot))
{
    setObjectName(QStringLiteral("slotCard"));
    setFill(shadowBoxFill());
    setElevation(2);
    // title() reads m_slot, which is already initialised at this point. Like the chip, the card
    // paints its texts itself and needs the name set for assistive tools.
    setAccessibleName(title());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QString PublicCalendarSlotCard::title() const
{
    return formatTime(m_slot.startTime) + QStringLiteral(" – ") + formatTime(m_slot.endTime);
}

QString PublicCalendarSlotCard::subtitle() const
{
    return QString::number(m_slot.durationMinutes) + QStringLiteral(" Minuten");
}

// The height is binding because the vertical policy is fixed. The width is a preference: the card
// expands with the slot column, which the page keeps between 320 and 520.
QSize PublicCalendarSlotCard::sizeHint() const
{
    return {420, 68};
}

void PublicCalendarSlotCard::paintContent(QPainter &painter, const QRectF &inner)
{
    const ThemeColors &colors = themeColors();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF badge(inner.left() + 12, inner.center().y() - 20, 40, 40);
    QColor badgeFill = colors.primary;
    badgeFill.setAlphaF(0.12);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badgeFill);
    painter.drawRoundedRect(badge, 10, 10);
    // The icon is 24 square, so half of that is subtracted from the badge's centre to get its top
    // left corner.
    painter.drawPixmap(badge.center() - QPointF(12, 12), kitPixmap(IconKind::update, colors.primary, 24));
    // The text starts 66 from the left (12 margin, 40 badge, 14 gap) and is 110 narrower than the
    // card, so it ends 44 before the right edge. The arrow starts 36 before that edge, which
    // leaves 8 between them. At a width of 420 the text spans 66 to 376 and the arrow begins at
    // 384.
    const QRectF text(badge.right() + 14, inner.top() + 8, inner.width() - badge.width() - 70, inner.height() - 16);
    painter.setPen(colors.onSurface);
    painter.setFont(TextStyle{15, 700}.font(font()));
    // The time sits at the bottom of the upper half and the duration at the top of the lower half,
    // so the two lines stay together around the middle.
    painter.drawText(QRectF(text.left(), text.top(), text.width(), text.height() / 2), Qt::AlignLeft | Qt::AlignBottom,
                     title());
    painter.setPen(colors.muted);
    painter.setFont(TextStyle{13, 400}.font(font()));
    painter.drawText(QRectF(text.left(), text.center().y() + 2, text.width(), text.height() / 2),
                     Qt::AlignLeft | Qt::AlignTop, subtitle());
    painter.drawPixmap(QPointF(inner.right() - 36, inner.center().y() - 12),
                       kitPixmap(IconKind::chevronRight, colors.muted, 24));
}

// The page takes over the bloc but not the store. The store may be null, which leaves the greeting
// without a name, and so may the dialog service, in which case a click on a slot opens nothing.
PublicCalendar::PublicCalendar(PublicCalendarBloc *bloc, StoreBloc *store, std::shared_ptr<DialogService> dialogs,
                               QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_store(store)
    , m_dialogs(std::move(dialogs))
{
    setObjectName(QStringLiteral("publicCalendarPage"));
    // From here the page owns the bloc and deletes it with itself, so the caller must not delete
    // it or keep using it after the page is gone.
    m_bloc->setParent(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_bookingView = framelessScrollArea(this, QStringLiteral("bookingView"));
    auto *content = new QWidget();
    content->setObjectName(QStringLiteral("bookingContent"));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    QLabel *heading = textLabel(QStringLiteral("Buchen Sie einen Termin"), 25, true, false, content);
    heading->setObjectName(QStringLiteral("headingLabel"));
    column->addWidget(heading);
    m_greeting = textLabel(QString(), 14, false, true, content);
    m_greeting->setObjectName(QStringLiteral("greetingLabel"));
    column->addWidget(m_greeting);
    m_weeksAhead = textLabel(QString(), 15, true, false, content);
    m_weeksAhead->setObjectName(QStringLiteral("weeksAheadLabel"));
    column->addWidget(m_weeksAhead);

    QWidget *weekRow = buildWeekRow(content);
    column->addLayout(centredRow(weekRow));
    column->addSpacing(16);

    m_noSlots = textLabel(QStringLiteral("In dieser Woche sind leider keine Termine mehr verfügbar. Prüfen Sie die "
                                         "nächsten Wochen oder kontaktieren Sie uns direkt, um einen Termin zu "
                                         "vereinbaren."),
                          16, false, true, content);
    m_noSlots->setObjectName(QStringLiteral("noSlotsLabel"));
    m_noSlots->setMaximumWidth(520);
    m_noSlots->setContentsMargins(0, 40, 0, 0);
    // The notice and the slot column follow each other in the same layout; render() shows exactly
    // one of the two, so they appear to share one place.
    column->addLayout(centredRow(m_noSlots));
    m_slotColumn = new QWidget(content);
    m_slotColumn->setObjectName(QStringLiteral("slotColumn"));
    m_slotColumn->setMaximumWidth(520);
    m_slotColumn->setMinimumWidth(320);
    m_slotLayout = new QVBoxLayout(m_slotColumn);
    m_slotLayout->setContentsMargins(0, 0, 0, 0);
    m_slotLayout->setSpacing(10);
    column->addLayout(centredRow(m_slotColumn));
    column->addStretch(1);
    // Set only once the content has its layout, as a scroll area needs that to size its widget.
    // The call also gives the content, created without a parent, its owner.
    m_bookingView->setWidget(content);
    outer->addWidget(m_bookingView);

    m_successView = buildSuccessView();
    outer->addWidget(m_successView);

    connect(m_bloc, &BlocBase::stateChanged, this, &PublicCalendar::onState);
    if (m_store)
        connect(m_store, &BlocBase::stateChanged, this, &PublicCalendar::renderGreeting);
    // The signals report only later changes, so the first picture is drawn by hand. Both calls use
    // labels, layouts and views created above and must stay at the end.
    renderGreeting();
    render();
}

// Besides returning the row it sets m_back, m_forward and the chip strip with its layout, all of
// which render() uses. The arrows get no icon here, because its colour depends on the theme and,
// for the back arrow, on the week shown.
QWidget *PublicCalendar::buildWeekRow(QWidget *content)
{
    auto *weekRow = new QWidget(content);
    weekRow->setObjectName(QStringLiteral("weekRow"));
    weekRow->setMaximumWidth(700);
    auto *weekLayout = new QHBoxLayout(weekRow);
    weekLayout->setContentsMargins(0, 0, 0, 0);
    m_back = new QToolButton(weekRow);
    m_back->setObjectName(QStringLiteral("previousWeekButton"));
    m_back->setToolTip(QStringLiteral("vorherige Woche"));
    m_back->setAutoRaise(true);
    m_back->setIconSize(QSize(28, 28));
    connect(m_back, &QToolButton::clicked, this, &PublicCalendar::stepBack);
    weekLayout->addWidget(m_back);
    auto *chipScroll = framelessScrollArea(weekRow, QStringLiteral("dayChipStrip"));
    // A chip is 50 high and the strip's layout adds 2 above and below, which makes the 54. With
    // the vertical bar switched off, anything cut off by a lower strip could not be scrolled to.
    chipScroll->setFixedHeight(54 + 14);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_chipStrip = new QWidget();
    m_chipLayout = new QHBoxLayout(m_chipStrip);
    m_chipLayout->setContentsMargins(2, 2, 2, 2);
    m_chipLayout->setSpacing(8);
    chipScroll->setWidget(m_chipStrip);
    weekLayout->addWidget(chipScroll, 1);
    m_forward = new QToolButton(weekRow);
    m_forward->setObjectName(QStringLiteral("nextWeekButton"));
    m_forward->setToolTip(QStringLiteral("nächste Woche"));
    m_forward->setAutoRaise(true);
    m_forward->setIconSize(QSize(28, 28));
    // Going forward has no limit here, so the event is sent directly; going back passes through
    // stepBack(), which has one.
    connect(m_forward, &QToolButton::clicked, this, [this] { m_bloc->add(ChangeSelectedWeek{+1}); });
    weekLayout->addWidget(m_forward);
    return weekRow;
}

// The icon label stays empty until render() first sees a saved booking. The view's visibility is
// left to render() too, which the constructor calls before it ends.
QWidget *PublicCalendar::buildSuccessView()
{
    auto *view = new QWidget(this);
    view->setObjectName(QStringLiteral("bookedView"));
    auto *success = new QVBoxLayout(view);
    success->setContentsMargins(20, 20, 20, 20);
    success->addStretch(1);
    m_successIcon = new QLabel(view);
    m_successIcon->setAlignment(Qt::AlignCenter);
    success->addWidget(m_successIcon);
    QLabel *booked = textLabel(QStringLiteral("Termin erfolgreich gebucht"), 25, true, false, view);
    booked->setObjectName(QStringLiteral("bookedHeadingLabel"));
    success->addWidget(booked);
    QLabel *bookedText = textLabel(QStringLiteral("Ihr Termin wurde erfolgreich angelegt.\nWir haben Ihnen eine "
                                                  "Bestätigung per E-Mail gesendet."),
                                   16, false, true, view);
    bookedText->setObjectName(QStringLiteral("bookedTextLabel"));
    success->addWidget(bookedText);
    success->addStretch(1);
    return view;
}

QString PublicCalendar::chipDateText(const QDate &date, const QDate &today)
{
    if (date == today)
        return QStringLiteral("Heute");
    // The year is added only where it differs from today's, so around the turn of the year a
    // January slot seen in December can be told apart from one in the running year.
    QString text = pZ(date.day()) + u'.' + pZ(date.month());
    if (date.year() != today.year())
        text += u'.' + QString::number(date.year());
    return text;
}

// For 0, the current week, the text is empty and render() hides the label. 1 has its own wording,
// and 3 gives "Termine in 3 Wochen".
QString PublicCalendar::weeksAheadText(int weeks)
{
    if (weeks == 1)
        return QStringLiteral("Termine in der nächsten Woche");
    if (weeks > 1)
        return QStringLiteral("Termine in ") + QString::number(weeks) + QStringLiteral(" Wochen");
    return {};
}

QString PublicCalendar::errorText(const QString &message)
{
    return QStringLiteral("Beim Laden der Termine ist ein Fehler aufgetreten. (") + message + u')';
}

QString PublicCalendar::weekdayShortName(const QDate &date)
{
    return germanWeekdayShort(date.dayOfWeek());
}

void PublicCalendar::onState()
{
    const PublicCalendarState &state = m_bloc->state();
    if (state.status == PublicCalendarStatus::error) {
        // The bar is remembered because a later successful booking takes it down; a state that is
        // merely loading or loaded leaves it standing.
        m_errorBar =
            generateCustomFlushBar(this, errorText(state.message.value_or(QString())), QStringLiteral("Fehler"), true);
        m_errorBar->show();
    } else if (state.status == PublicCalendarStatus::saved && m_errorBar) {
        // An earlier failure must not stand under the confirmation of the booking that went through.
        m_errorBar->dismiss();
    }
    render();
}

// Called again on each change of the store, since its name may become known only after the page
// was built. The pointer and the store inside the state are both tested before the name is read.
void PublicCalendar::renderGreeting()
{
    QString name;
    if (m_store && m_store->state().store)
        name = m_store->state().store->name;
    m_greeting->setText(QStringLiteral("Willkommen bei ") + name +
                        QStringLiteral(".\nBuchen Sie hier einen Termin, um Ihre Wartezeiten vor Ort auf ein Minimum "
                                       "zu reduzieren."));
}

void PublicCalendar::stepBack()
{
    // This is what keeps the page from going into the past: render() only pales the arrow and
    // leaves it enabled, so its clicks still arrive here. The current week is read from the clock
    // at the click, not remembered from the last drawing.
    if (m_bloc->currentWeek() < m_bloc->state().selectedWeek)
        m_bloc->add(ChangeSelectedWeek{-1});
}

// Draws everything that depends on the bloc's state or the theme, and may be called at any time
// after construction. Chips and cards are discarded and made anew on each call, so no pointer to
// one of them should be kept.
void PublicCalendar::render()
{
    const PublicCalendarState &state = m_bloc->state();
    const ThemeColors &colors = themeColors();
    const bool saved = state.status == PublicCalendarStatus::saved;
    m_bookingView->setVisible(!saved);
    m_successView->setVisible(saved);
    if (saved) {
        // Drawn on each pass rather than once, so the circle takes on the new primary colour after
        // a theme change. The return leaves the hidden booking view as it was.
        m_successIcon->setPixmap(bookedPixmap(150));
        return;
    }

    const QDate today = m_bloc->today();
    const int ahead = state.selectedWeek.weeksAfter(m_bloc->currentWeek());
    const QString aheadText = weeksAheadText(ahead);
    m_weeksAhead->setText(aheadText);
    m_weeksAhead->setVisible(!aheadText.isEmpty());

    const bool canGoBack = m_bloc->currentWeek() < state.selectedWeek;
    QColor backColor = colors.onSurface;
    if (!canGoBack)
        backColor.setAlphaF(0.3);
    m_back->setIcon(kitIcon(IconKind::chevronLeft, backColor));
    m_back->setProperty("active", canGoBack);
    m_forward->setIcon(kitIcon(IconKind::chevronRight, colors.onSurface));

    // A click on a chip can lead back here through the bloc while that chip is still handling the
    // click, so how clearLayout() disposes of the old widgets matters.
    clearLayout(m_chipLayout);
    for (const PublicCalendarDay &day : state.timeslots) {
        if (day.slots.isEmpty())
            continue;
        // The date comes from the day's first slot, which is why days without slots are skipped
        // above: first() requires a non-empty list. All slots of a group share the weekday, so one
        // of them is enough.
        const QDate date = day.slots.first().startTime.toLocalTime().date();
        auto *chip = new PublicCalendarDayChip(weekdayShortName(date), chipDateText(date, today),
                                               date.dayOfWeek() - 1 == state.selectedWeekday, m_chipStrip);
        // Qt counts from 1 for Monday to 7 for Sunday, the bloc from 0 to 6. A Wednesday is 3 here
        // and 2 in the event.
        const int weekday = date.dayOfWeek() - 1;
        connect(chip, &QAbstractButton::clicked, this,
                [this, weekday] { m_bloc->add(ChangeSelectedWeekday{weekday}); });
        m_chipLayout->addWidget(chip);
    }
    // Added after the chips on each pass, it takes up the spare width so that a few chips stay at
    // the left instead of spreading out.
    m_chipLayout->addStretch(1);

    clearLayout(m_slotLayout);
    const QList<PublicCalendarTimeSlot> slots = state.slotsOf(state.selectedWeekday);
    m_noSlots->setVisible(slots.isEmpty());
    m_slotColumn->setVisible(!slots.isEmpty());
    for (const PublicCalendarTimeSlot &slot : slots) {
        auto *card = new PublicCalendarSlotCard(slot, m_slotColumn);
        // The slot is captured by copy: the list it comes from is local and gone by the time of
        // the click.
        connect(card, &QAbstractButton::clicked, this, [this, slot] { openBooking(slot); });
        m_slotLayout->addWidget(card);
    }
}

void PublicCalendar::openBooking(const PublicCalendarTimeSlot &slot)
{
    if (!m_dialogs)
        return;
    // The returned task is dropped on purpose of nothing following it: a QCoro task starts at once
    // and runs on without its handle. The dialog works with the page's own bloc, so the booking's
    // outcome also reaches onState() here.
    showBookTimeslotDialog(this, *m_bloc, m_dialogs, slot);
}

void PublicCalendar::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Colours written into style sheets, icons and pixmaps do not follow the palette. The sheets
    // are therefore written again with the current muted colour, and render() makes the icons
    // anew.
    if (event->type() == QEvent::PaletteChange && m_bloc) {
        for (QLabel *label : findChildren<QLabel *>()) {
            if (!label->styleSheet().isEmpty())
                label->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
        }
        render();
    }
}

// The page is returned without a parent, so the caller has to place or delete it; the bloc goes
// with it. The repository is shared with the bloc and needs no further owner.
QWidget *buildPublicCalendarPage(const PublicCalendarPageServices &services, int shopNumber, int branch,
                                 std::optional<QString> job, std::optional<QString> plz)
{
    auto repository = std::make_shared<ApiCalendarRepository>(services.api);
    auto *bloc = new PublicCalendarBloc(branch, std::move(job), repository, std::move(plz), shopNumber);
    auto *page = new PublicCalendar(bloc, services.store, services.dialogs);
    // Sent after the page's constructor has connected to the bloc, so that no state change of the
    // first load is missed.
    bloc->add(LoadAvailableTimesWeek{});
    return page;
}

} // namespace public_calendar
