/*
 * Paints one week as a grid and turns pointer gestures on it into events for the calendar holder;
 * it changes no entry itself. A new state, a resize or a change of week runs relayout, which
 * rebuilds the tiles, their cut texts and the empty picture cache together, so that one index fits
 * all three lists. Painting and hit testing share the same geometry and tile list. Gestures lead
 * to changeWeek, onDate, the date picker or an edit event, and the holder's answer comes back
 * through setState. The slide and the flash are timed states that painting only reads.
 */
#include "features/calendar/screens/calendar_event_widget.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QVariantAnimation>

#include "components/date_time_pickers.h"
#include "components/icons.h"
#include "components/progress_animation.h"
#include "components/theme.h"
#include "core/utils/date_helper.h"
#include "core/utils/german_date.h"
#include "features/calendar/blocs/calendar_bloc.h"
#include "navigation/home/home_bloc.h"

using namespace home;

namespace calendar {

using namespace WeekLayout;

namespace {

// Pads with a leading zero, so 7 becomes 07; a longer number is not cut.
QString weekTwoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// At most `maxLines` wrapped lines, the last one ending in an ellipsis when the text goes on.
QString weekElidedLines(const QString &text, const QFont &font, qreal width, int maxLines)
{
    const QFontMetrics metrics(font);
    // The layout only decides where lines break; the strings are cut from the text itself by the
    // start and length of each line.
    QTextLayout layout(text);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine line = layout.createLine();
        // No line is valid once the text is used up, so a short text gives fewer than maxLines
        // lines.
        if (!line.isValid())
            break;
        // The width must be set before the line is read: it settles how much text the line takes
        // and so where the next one starts.
        line.setLineWidth(width);
        // The last allowed line takes everything up to the end of the text, not just its own
        // wrapped part, so that the elision sees what is left over. With maxLines 3 and a text of
        // five lines, the first two stay as wrapped and the third holds the rest, cut with an
        // ellipsis. simplified() turns line breaks in that rest into spaces.
        if (i == maxLines - 1)
            lines << metrics.elidedText(text.mid(line.textStart()).simplified(), Qt::ElideRight, int(width));
        else
            lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines.join(u'\n');
}

// Hours and minutes only, such as 09:05, in the time zone the value itself carries, as nothing is
// converted here.
QString weekClock(const QDateTime &time)
{
    return weekTwoDigits(time.time().hour()) + u':' + weekTwoDigits(time.time().minute());
}

} // namespace

CalendarEventWidget::CalendarEventWidget(CalendarBloc &bloc, DateTimePickers &pickers, HomeBloc *home, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_pickers(pickers)
    , m_home(home)
    , m_state(bloc.state())
    , m_monday(mondayOf(bloc.state().start.date()))
{
    setObjectName(QStringLiteral("calendarWeekView"));
    // Narrow enough for the page beside the side bar of an 800-pixel window; the day headings shorten.
    setMinimumSize(480, 420);
    setMouseTracking(true);
    m_longPress = new QTimer(this);
    m_longPress->setSingleShot(true);
    m_longPress->setInterval(longPressMs);
    // The flag tells the release handler that this press is used up, so one press does not count
    // as a long press and a tap as well.
    connect(m_longPress, &QTimer::timeout, this, [this] {
        if (!m_pressActive)
            return;
        m_longPressFired = true;
        longPressAt(m_pressPoint, m_pressShift);
    });
    m_flashTimer = new QTimer(this);
    m_flashTimer->setInterval(flashStepMs);
    // The flash is lit at counter 0 and toggles on each tick: lit at 2, 4 and 6, dark at 1, 3, 5
    // and 7. The eighth tick ends it and forgets the entry, so at 400 ms a step it takes 3.2
    // seconds.
    connect(m_flashTimer, &QTimer::timeout, this, [this] {
        ++m_flashCounter;
        if (m_flashCounter > 7) {
            m_flashTimer->stop();
            m_flashOn = false;
            m_highlightedId.reset();
        } else {
            m_flashOn = !m_flashOn;
        }
        Q_EMIT flashChanged(m_flashOn);
        update();
    });
    m_slide = progressAnimation(this, slideMs, QEasingCurve::InOutQuad, [this](qreal progress) {
        m_slideProgress = progress;
        update();
    });
    // The old week's picture has to go at the end, because changeWeek takes a picture that is not
    // null as its sign to slide.
    connect(m_slide, &QVariantAnimation::finished, this, [this] {
        m_slideProgress = 1;
        m_previousWeek = QPixmap();
        update();
    });
    // The kept pictures have the theme's colours painted in, so they are emptied; places and texts
    // do not depend on colours and stay.
    connect(&Theme::instance(), &Theme::changed, this, [this] {
        m_tileCache = QList<QPixmap>(m_tiles.size());
        update();
    });
    relayout();
}

void CalendarEventWidget::setState(const CalendarState &state)
{
    // The layout must follow at once: tiles hold indexes into the entries they were placed from,
    // and these could point at the wrong entry, or past the end, in a new state.
    m_state = state;
    relayout();
    update();
}

WeekLayout::Geometry CalendarEventWidget::geometry() const
{
    // Built from the current size at each call, so a resize leaves no old geometry behind.
    Geometry geometry;
    geometry.size = size();
    return geometry;
}

void CalendarEventWidget::relayout()
{
    m_tiles = placeTiles(m_state.eventStore->entries(), m_monday, geometry());
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics baseMetrics(font());
    m_tileTexts.clear();
    m_tileTexts.reserve(m_tiles.size());
    // Null pictures, one for each tile; paintWeekTiles fills one when its tile is first drawn.
    m_tileCache = QList<QPixmap>(m_tiles.size());
    const QList<CalendarWeekEntry> &entries = m_state.eventStore->entries();
    for (const Tile &tile : m_tiles) {
        const CalendarEvent &piece = entries.at(tile.entry).payload;
        // The 11 pixels are the inset of 1.5 on both sides from paintWeekTiles plus 4 of padding
        // left and right. The 6 below are an inset of 1 and a padding of 2 at top and bottom.
        // Whoever changes the insets there or the padding in paintTile has to change these too.
        const qreal width = tile.rect.width() - 11;
        const qreal height = tile.rect.height() - 6;
        TileText text;
        text.title = boldMetrics.elidedText(piece.title, Qt::ElideRight, int(width));
        text.times = baseMetrics.elidedText(
            weekClock(piece.startTime) + QStringLiteral(" - ") + weekClock(piece.endTime), Qt::ElideRight, int(width));
        // The space under title and times decides how many description lines are cut, at most
        // three. With fonts 16 pixels high, a tile of 60 leaves 60 - 6 - 16 - 16 - 2 = 20, so one
        // line. A tile of 30 gives -10, which floors to -1 line, so it shows none.
        const qreal room = height - boldMetrics.height() - baseMetrics.height() - 2;
        const int lines = std::min(3, int(std::floor(room / baseMetrics.height())));
        const QString description = piece.description.value_or(QString());
        if (lines >= 1 && !description.isEmpty())
            text.description = weekElidedLines(description, font(), width, lines).split(u'\n');
        m_tileTexts.append(std::move(text));
    }
}

bool CalendarEventWidget::event(QEvent *event)
{
    // A tile too small for its texts names its entry on hover.
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const Hit hit = hitTest(m_tiles, help->pos(), m_monday, geometry());
        if (hit.kind == HitKind::tile && m_state.eventStore && hit.entry >= 0 &&
            hit.entry < m_state.eventStore->entries().size()) {
            const CalendarEvent &piece = m_state.eventStore->entries().at(hit.entry).payload;
            QString text =
                piece.title + u'\n' + weekClock(piece.startTime) + QStringLiteral(" - ") + weekClock(piece.endTime);
            if (const QString description = piece.description.value_or(QString()); !description.isEmpty())
                text += u'\n' + description;
            QToolTip::showText(help->globalPos(), text, this);
        } else {
            // Away from a tile an open tip is closed. The event still counts as handled, so
            // QWidget's own tooltip handling does not run.
            QToolTip::hideText();
            event->ignore();
        }
        return true;
    }
    return QWidget::event(event);
}

void CalendarEventWidget::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Tiles are placed in pixels, so a new size needs new places, texts and pictures.
    relayout();
}

void CalendarEventWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A widget can be shown again and again, but the handed-over target is followed only the first
    // time; otherwise each return would jump and flash anew.
    if (m_navigationRead)
        return;
    m_navigationRead = true;
    // After the first frame, as the page is then in place.
    QTimer::singleShot(0, this, [this] { readNavigationTarget(); });
}

void CalendarEventWidget::readNavigationTarget()
{
    if (!m_home)
        return;
    const HomeState &home = m_home->state();
    // Converted to local time before the day is taken, as the day can differ: 23:30 UTC on a
    // Sunday is already Monday in central Europe, and so belongs to the next week.
    if (home.calendarNavigationDate)
        goToWeek(home.calendarNavigationDate->toLocalTime().date());
    // Does not depend on the date: without one, the entry flashes in the week already shown.
    if (home.calendarHighlightEventId)
        highlight(*home.calendarHighlightEventId);
}

void CalendarEventWidget::highlight(const QString &eventId)
{
    // The id is only compared while painting, so it may be set before the entries of the week have
    // arrived.
    m_highlightedId = eventId;
    startFlash();
}

void CalendarEventWidget::startFlash()
{
    // Starts over even while another flash runs, so a new highlight gets its full length. The
    // signal is also sent here, as the timer reports only the later steps.
    m_flashTimer->stop();
    m_flashCounter = 0;
    m_flashOn = true;
    m_flashTimer->start();
    Q_EMIT flashChanged(true);
    update();
}

void CalendarEventWidget::goToWeek(const QDate &day)
{
    const QDate monday = mondayOf(day);
    // The week already shown is neither slid nor loaded again.
    if (monday == m_monday)
        return;
    changeWeek(monday, monday > m_monday ? 1 : -1);
}

void CalendarEventWidget::changeWeek(const QDate &monday, int direction)
{
    // The old week must be pictured before the Monday and the tiles change. A hidden widget takes
    // no picture and turns without a slide.
    if (isVisible() && width() > 0 && height() > 0)
        m_previousWeek = grab();
    m_monday = monday;
    m_slideDirection = direction;
    // Places the entries at hand against the new Monday; those of the new week follow through
    // setState.
    relayout();
    if (!m_previousWeek.isNull()) {
        // stop() before the end sends no finished signal, so the handler that drops the picture
        // does not run and the one just taken survives. A turn during a slide therefore slides on
        // from what was on screen.
        m_slide->stop();
        m_slideProgress = 0;
        m_slide->start();
    }
    update();
    // Calendar days: the range ends at Sunday 23:59:59.999 also in a week of 167 or 169 hours.
    const QDateTime start(monday, QTime(0, 0));
    m_bloc.add(LoadCalendarEvents{start, DateHelper::endOfCurrentWeek(start)});
}

QCoro::Task<void> CalendarEventWidget::pickWeek()
{
    // The widget may be destroyed while the picker is open, so after the wait it is reached only
    // through this guarded pointer. Without a picked date the week stays.
    QPointer<CalendarEventWidget> self(this);
    const std::optional<QDate> picked =
        co_await m_pickers.pickDate(this, m_monday, QDate(2000, 1, 1), QDate(2100, 12, 31));
    if (self && picked)
        self->goToWeek(*picked);
}

void CalendarEventWidget::tapAt(const QPointF &point, bool shift)
{
    // Shift counts only on a free slot; on arrows, headings and tiles it is ignored.
    const Hit hit = hitTest(m_tiles, point, m_monday, geometry());
    switch (hit.kind) {
    case HitKind::previousWeek:
        changeWeek(m_monday.addDays(-7), -1);
        break;
    case HitKind::nextWeek:
        changeWeek(m_monday.addDays(7), 1);
        break;
    case HitKind::dates:
        // Not awaited: the coroutine goes on by itself once the picker answers.
        pickWeek();
        break;
    case HitKind::tile:
        m_bloc.add(
            EditCalendarEvent{m_state.eventStore->entries().at(hit.entry).payload, std::nullopt, std::nullopt, false});
        break;
    case HitKind::dayHeader:
        m_bloc.add(EditCalendarEvent{std::nullopt, hit.time, std::nullopt, false});
        break;
    case HitKind::slot:
        onDate(hit.time, false, shift);
        break;
    case HitKind::none:
        break;
    }
}

void CalendarEventWidget::longPressAt(const QPointF &point, bool shift)
{
    // Anything but a free slot, a tile for example, ignores the long press, and the release after
    // it makes no tap either.
    const Hit hit = hitTest(m_tiles, point, m_monday, geometry());
    if (hit.kind == HitKind::slot)
        onDate(hit.time, true, shift);
}

void CalendarEventWidget::onDate(const QDateTime &slot, bool isBlocker, bool shift)
{
    if (!shift) {
        m_bloc.add(EditCalendarEvent{std::nullopt, slot, std::nullopt, isBlocker});
        return;
    }
    // The pending start lives in the holder's state, so it is read there and not kept in a member
    // of the widget.
    const std::optional<QDateTime> first = m_bloc.state().shiftSelectStartDate;
    if (!first) {
        m_bloc.add(SetShiftStartDate{slot});
        return;
    }
    // Cleared before the range is opened, so that the next Shift click begins a new range.
    m_bloc.add(SetShiftStartDate{std::nullopt});
    // A range picked backwards is the same range: from the earlier slot to the end of the later one.
    const QDateTime from = std::min(*first, slot);
    // With 14:00 picked first and 10:00 second, the range is 10:00 to 15:00; the same slot twice
    // gives its one hour. The second press alone decides between blocker and appointment, as the
    // first left only its time.
    const QDateTime to = std::max(*first, slot).addSecs(3600);
    m_bloc.add(EditCalendarEvent{std::nullopt, from, to, isBlocker});
}

void CalendarEventWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // Place and Shift are kept from the press, and tap and long press both use them. A small move,
    // or letting go of Shift before the button, changes nothing.
    m_pressPoint = event->position();
    m_pressShift = event->modifiers().testFlag(Qt::ShiftModifier);
    m_pressActive = true;
    m_longPressFired = false;
    m_longPress->start();
}

void CalendarEventWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (m_pressActive && (event->position() - m_pressPoint).manhattanLength() > 12) {
        // A drag sideways turns the week, like a swipe.
        const qreal dx = event->position().x() - m_pressPoint.x();
        // A move to the left, say dx of -90, goes a week forward, one to the right a week back.
        // Ending the press here keeps one drag from turning several weeks and its release from
        // counting as a tap.
        if (std::abs(dx) > 80) {
            m_pressActive = false;
            m_longPress->stop();
            changeWeek(m_monday.addDays(dx < 0 ? 7 : -7), dx < 0 ? 1 : -1);
        }
    }
    QWidget::mouseMoveEvent(event);
}

void CalendarEventWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_pressActive)
        return QWidget::mouseReleaseEvent(event);
    m_pressActive = false;
    m_longPress->stop();
    // A press used by a drag is no longer active and one used by a long press is flagged, so only
    // the remaining ones become taps.
    if (!m_longPressFired)
        tapAt(m_pressPoint, m_pressShift);
}

void CalendarEventWidget::wheelEvent(QWheelEvent *event)
{
    // A horizontal swipe on a touchpad turns the week.
    const int dx = event->angleDelta().x();
    // Qt counts in eighths of a degree, so 120 is one usual wheel step of 15 degrees. Smaller
    // steps are not added up, and a mainly vertical turn goes on to QWidget.
    if (std::abs(dx) >= 120 && std::abs(dx) > std::abs(event->angleDelta().y())) {
        changeWeek(m_monday.addDays(dx < 0 ? 7 : -7), dx < 0 ? 1 : -1);
        event->accept();
        return;
    }
    QWidget::wheelEvent(event);
}

QColor CalendarEventWidget::tileColor(const CalendarEvent &piece) const
{
    QColor color = themeColors().primary;
    if (piece.category == CalendarEventCategory::job)
        color = QColor(0x03, 0xA9, 0xF4);
    else if (piece.category == CalendarEventCategory::public_)
        color = QColor(0x4C, 0xAF, 0x50);
    else if (piece.category == CalendarEventCategory::blocker)
        color = QColor(0x9E, 0x9E, 0x9E);
    // Unconfirmed entries stay paler; the flash dims the highlighted entry further, so confirmation
    // stays visible while it flashes.
    qreal alpha = piece.confirmed ? 0.9 : 0.5;
    // A confirmed tile drops from 0.9 to about 0.53, an unconfirmed one from 0.5 to about 0.29.
    if (m_flashOn && m_highlightedId && *m_highlightedId == piece.calendarEventId)
        alpha *= 150.0 / 255.0;
    color.setAlphaF(float(alpha));
    return color;
}

void CalendarEventWidget::paintTile(QPainter &painter, int index, const QRectF &box) const
{
    // Draws into the given box and not at the tile's own place, so the same code serves the widget
    // and a picture that starts at 0, 0.
    const CalendarEvent &piece = m_state.eventStore->entries().at(m_tiles[index].entry).payload;
    QFont base = font();
    QFont bold = base;
    bold.setBold(true);
    const QFontMetrics boldMetrics(bold);
    const QFontMetrics baseMetrics(base);
    const QColor fill = tileColor(piece);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 4, 4);
    // The contrast is taken from the colour without its alpha, so the text keeps its colour while
    // the flash dims the tile.
    painter.setPen(Theme::contrastingText(QColor(fill.red(), fill.green(), fill.blue())));
    const TileText &text = m_tileTexts.at(index);
    const qreal left = box.left() + 4;
    qreal baseline = box.top() + 2 + boldMetrics.ascent();
    painter.save();
    // Texts were cut to the width only, so in a low tile the clip keeps title and times from
    // running out at the bottom.
    painter.setClipRect(box);
    painter.setFont(bold);
    painter.drawText(QPointF(left, baseline), text.title);
    painter.setFont(base);
    baseline += boldMetrics.descent() + baseMetrics.ascent();
    if (baseline - baseMetrics.ascent() < box.bottom())
        painter.drawText(QPointF(left, baseline), text.times);
    // The same 2 pixels that relayout takes off the room, so the description lines it counted fit.
    baseline += 2;
    for (const QString &line : text.description) {
        baseline += baseMetrics.height();
        painter.drawText(QPointF(left, baseline), line);
    }
    painter.restore();
}

void CalendarEventWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors &colors = themeColors();
    painter.fillRect(rect(), colors.surfaceContainerHighest);
    if (m_slideProgress < 1 && !m_previousWeek.isNull()) {
        // The new week comes in from one side while the old one leaves by the other, edge to edge.
        // At width 700, direction 1 and progress 0.25 the new week stands at 525 and the old one
        // at -175.
        const qreal travel = width() * (1 - m_slideProgress) * m_slideDirection;
        painter.drawPixmap(QPointF(travel - width() * m_slideDirection, 0), m_previousWeek);
        painter.save();
        painter.translate(travel, 0);
        paintWeek(painter, travel);
        painter.restore();
        return;
    }
    paintWeek(painter, 0);
}

void CalendarEventWidget::paintWeek(QPainter &painter, qreal)
{
    const ThemeColors &colors = themeColors();
    // The drawing order is the stacking: grid, pending range mark, tiles, then the current time
    // above them.
    const Geometry g = geometry();
    painter.fillRect(QRectF(0, 0, width(), height()), colors.surfaceContainerHighest);
    paintWeekHeader(painter, g);
    // Hour lines and labels.
    const QRectF grid = g.gridRect();
    painter.setPen(QPen(colors.outline, 1));
    for (int hour = firstHour; hour <= lastHour; ++hour) {
        const qreal y = grid.top() + (hour - firstHour) * g.hourHeight();
        painter.drawLine(QPointF(grid.left(), y), QPointF(grid.right(), y));
    }
    for (int day = 0; day <= 7; ++day) {
        const qreal x = grid.left() + day * g.dayWidth();
        painter.drawLine(QPointF(x, grid.top()), QPointF(x, grid.bottom()));
    }
    painter.setPen(colors.muted);
    // One label fewer than lines: the last hour closes the grid, and no slot begins there.
    for (int hour = firstHour; hour < lastHour; ++hour) {
        const QRectF label(0, grid.top() + (hour - firstHour) * g.hourHeight() + 2, g.timeColumnWidth - 8, 18);
        painter.drawText(label, Qt::AlignRight | Qt::AlignTop, weekTwoDigits(hour) + QStringLiteral(":00"));
    }

    // A pending Shift range start.
    if (const auto first = m_bloc.state().shiftSelectStartDate) {
        // Negative for a start before this week and 7 or more after it; such a start is not drawn
        // but stays pending.
        const qint64 day = m_monday.daysTo(first->date());
        if (day >= 0 && day < 7 && first->time().hour() >= firstHour && first->time().hour() < lastHour) {
            QColor mark = colors.primary;
            mark.setAlphaF(0.2f);
            painter.fillRect(g.slotRect(int(day), first->time().hour()), mark);
        }
    }

    paintWeekTiles(painter);

    // The current time.
    const QDateTime now = QDateTime::currentDateTime();
    const qint64 nowDay = m_monday.daysTo(now.date());
    const qreal minute = now.time().hour() * 60 + now.time().minute();
    if (nowDay >= 0 && nowDay < 7 && minute >= firstHour * 60 && minute <= lastHour * 60) {
        // At 14:30 with a first hour of 6, this is (870 - 360) / 60 = 8.5 hours below the top. The
        // line crosses the whole week, and the dot marks today's column.
        const qreal y = grid.top() + (minute - firstHour * 60) / 60 * g.hourHeight();
        painter.setPen(QPen(colors.primary, 2));
        painter.drawLine(QPointF(grid.left(), y), QPointF(grid.right(), y));
        painter.setBrush(colors.primary);
        painter.drawEllipse(QPointF(grid.left() + nowDay * g.dayWidth(), y), 4, 4);
    }
}

void CalendarEventWidget::paintWeekHeader(QPainter &painter, const Geometry &g)
{
    const ThemeColors &colors = themeColors();
    // Navigation row.
    const int iconSize = 24;
    const QRectF previous = g.previousArrowRect();
    const QRectF next = g.nextArrowRect();
    painter.drawPixmap(QPointF(previous.center().x() - iconSize / 2.0, previous.center().y() - iconSize / 2.0),
                       kitPixmap(IconKind::chevronLeft, colors.onSurface, iconSize, devicePixelRatioF()));
    painter.drawPixmap(QPointF(next.center().x() - iconSize / 2.0, next.center().y() - iconSize / 2.0),
                       kitPixmap(IconKind::chevronRight, colors.onSurface, iconSize, devicePixelRatioF()));
    QFont base = font();
    QFont bold = base;
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(colors.onSurface);
    painter.drawText(g.datesRect(), Qt::AlignCenter, weekTitle(m_monday));

    // Week number and day headers.
    painter.setFont(base);
    painter.drawText(g.weekNumberRect(), Qt::AlignCenter, weekNumberText(m_monday));
    const QDate today = QDate::currentDate();
    const QList<WeekDayHeading> headings = dayHeadings();
    for (int day = 0; day < 7; ++day) {
        const QRectF header = g.dayHeaderRect(day).adjusted(4, 4, -4, -4);
        const QDate date = m_monday.addDays(day);
        if (date == today) {
            painter.setPen(Qt::NoPen);
            QColor mark = colors.primary;
            mark.setAlphaF(0.15f);
            painter.setBrush(mark);
            painter.drawRoundedRect(header, 6, 6);
        }
        painter.setFont(bold);
        painter.setPen(date == today ? colors.primary : colors.onSurface);
        // The weekday sits at the bottom of the upper half and the date at the top of the lower
        // one, so they meet in the middle at any height.
        const QRectF top(header.left(), header.top(), header.width(), header.height() / 2);
        painter.drawText(top, Qt::AlignHCenter | Qt::AlignBottom, headings.at(day).weekday);
        painter.setFont(base);
        const QRectF bottom(header.left(), top.bottom(), header.width(), header.height() / 2);
        painter.drawText(bottom, Qt::AlignHCenter | Qt::AlignTop, headings.at(day).date);
    }
}

QList<WeekDayHeading> CalendarEventWidget::dayHeadings() const
{
    QFont bold = font();
    bold.setBold(true);
    // The 8 pixels are the 4 that paintWeekHeader takes off each side; the first day's width
    // stands for all seven.
    return weekDayHeadings(m_monday, bold, font(), geometry().dayHeaderRect(0).width() - 8);
}

void CalendarEventWidget::paintWeekTiles(QPainter &painter)
{
    // Tiles.
    const QList<CalendarWeekEntry> &entries = m_state.eventStore->entries();
    for (int index = 0; index < m_tiles.size(); ++index) {
        const Tile &tile = m_tiles[index];
        const CalendarEvent &piece = entries.at(tile.entry).payload;
        const QRectF box = tile.rect.adjusted(1.5, 1, -1.5, -1);
        // In the dark steps the entry falls through to its kept picture, which has the normal
        // colour because tileColor dims only while m_flashOn is set.
        if (m_flashOn && m_highlightedId && *m_highlightedId == piece.calendarEventId) {
            paintTile(painter, index, box); // flashing: its colour changes, so it is never kept
            continue;
        }
        QPixmap &cached = m_tileCache[index];
        if (cached.isNull()) {
            const qreal ratio = devicePixelRatioF();
            // Sized in device pixels, with two to spare for what rounding cuts off: 97.5 by 48 at
            // a ratio of 1.5 is 146.25 by 72, which gives 148 by 74.
            cached = QPixmap((box.size() * ratio).toSize() + QSize(2, 2));
            // Set before the painter opens, so that paintTile can draw in the same logical units
            // as on the widget.
            cached.setDevicePixelRatio(ratio);
            cached.fill(Qt::transparent);
            QPainter tilePainter(&cached);
            tilePainter.setRenderHint(QPainter::Antialiasing);
            tilePainter.setFont(font());
            paintTile(tilePainter, index, QRectF(QPointF(0, 0), box.size()));
        }
        painter.drawPixmap(box.topLeft(), cached);
    }
}

} // namespace calendar
