#include "features/scheduled_work/screens/scheduled_work_time_grid.h"

#include <algorithm>

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include "components/icons.h"
#include "components/style.h"
#include "components/theme.h"
#include "components/week_day_headings.h"
#include "core/utils/date_helper.h"
#include "core/utils/german_date.h"
#include "core/utils/side_by_side.h"

namespace scheduled_work {

namespace {

QColor gridArgb(quint32 argb)
{
    return QColor::fromRgba(argb);
}

// `color` at `alpha` over the page's background, as one opaque colour: blending a translucent fill
// for every one of a thousand tiles costs the raster engine several frames.
QColor gridOver(const QColor &color, qreal alpha)
{
    const QColor under = themeColors().background;
    const auto mix = [alpha](int top, int bottom) {
        return qRound(top * alpha + bottom * (1 - alpha));
    };
    return QColor(mix(color.red(), under.red()), mix(color.green(), under.green()), mix(color.blue(), under.blue()));
}

// The tinted surface behind absences and holidays, in either mode.
QColor gridContainer()
{
    const ThemeColors &colors = themeColors();
    const bool dark = colors.surface.lightness() < 128;
    return dark ? colors.primary.darker(250) : colors.primary.lighter(185);
}

QColor gridContrastText(const QColor &background)
{
    const qreal brightness = (background.red() * 299 + background.green() * 587 + background.blue() * 114) / 1000.0;
    return brightness > 150 ? QColor(98, 98, 98) : QColor(240, 240, 240);
}

QString gridWorkerName(const std::optional<User> &user, const QString &email)
{
    return user ? user->firstName + u' ' + user->lastName : email;
}

} // namespace

QString trackedTimeLabel(const TrackedTime &time)
{
    if (!time.endTime)
        return QStringLiteral("seit ") + germanLocalClock(time.startTime);
    return germanLocalClock(time.startTime) + QStringLiteral(" – ") + germanLocalClock(*time.endTime);
}

ScheduledWorkTimeGrid::ScheduledWorkTimeGrid(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("scheduledWorkTimeGrid"));
    setMouseTracking(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_firstDay = QDate::currentDate();
}

void ScheduledWorkTimeGrid::setView(const QDate &firstDay, bool dayView)
{
    m_firstDay = firstDay;
    m_dayView = dayView;
    setObjectName(dayView ? QStringLiteral("scheduledWorkDayViewCalendar")
                          : QStringLiteral("scheduledWorkWeekViewCalendar"));
    relayout();
}

void ScheduledWorkTimeGrid::setEntries(QList<ScheduledWorkCalendarEntry> entries)
{
    m_entries = std::move(entries);
    relayout();
}

void ScheduledWorkTimeGrid::setNow(const QDateTime &now)
{
    m_now = now;
    update();
}

QSize ScheduledWorkTimeGrid::sizeHint() const
{
    return QSize(900, int(headerHeight() + dayHeaderHeight() + 65 + (lastHour - firstHour) * hourHeight()) + 8);
}

qreal ScheduledWorkTimeGrid::allDayHeight() const
{
    if (m_allDayLanes == 0)
        return 8;
    return std::min<qreal>(65, 4 + m_allDayLanes * 28);
}

qreal ScheduledWorkTimeGrid::dayWidth() const
{
    return std::max<qreal>(1, (width() - timeColumnWidth()) / dayCount());
}

QRectF ScheduledWorkTimeGrid::previousRect() const
{
    return QRectF(8, 6, 32, 32);
}

QRectF ScheduledWorkTimeGrid::nextRect() const
{
    return QRectF(width() - 40, 6, 32, 32);
}

QRectF ScheduledWorkTimeGrid::datesRect() const
{
    return QRectF(48, 4, width() - 96, 36);
}

QString ScheduledWorkTimeGrid::headerText() const
{
    if (m_dayView)
        return germanWeekday(m_firstDay.dayOfWeek()) + QStringLiteral(", ") + germanDate(m_firstDay);
    return germanDate(m_firstDay) + QStringLiteral(" - ") + germanDate(m_firstDay.addDays(6));
}

QList<WeekDayHeading> ScheduledWorkTimeGrid::dayHeadings() const
{
    // Today's heading is bold: every heading is measured so, since any day may be today.
    QFont small = scaledFont(font(), 0.85, font().weight());
    small.setBold(true);
    return weekDayHeadings(m_firstDay, small, small, dayWidth() - 4);
}

QPointF ScheduledWorkTimeGrid::slotPoint(const QDate &day, int hour) const
{
    const int column = int(m_firstDay.daysTo(day));
    return QPointF(timeColumnWidth() + (column + 0.5) * dayWidth(),
                   gridTop() + (hour - firstHour + 0.5) * hourHeight());
}

QPointF ScheduledWorkTimeGrid::dayHeaderPoint(const QDate &day) const
{
    const int column = int(m_firstDay.daysTo(day));
    return QPointF(timeColumnWidth() + (column + 0.5) * dayWidth(), headerHeight() + dayHeaderHeight() / 2);
}

QRectF ScheduledWorkTimeGrid::entryRect(int index) const
{
    for (const Piece &piece : m_timed) {
        if (piece.entry == index)
            return piece.rect;
    }
    for (const Piece &piece : m_allDay) {
        if (piece.entry == index)
            return piece.rect;
    }
    return {};
}

void ScheduledWorkTimeGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ScheduledWorkTimeGrid::relayout()
{
    m_timed.clear();
    m_allDay.clear();
    const int days = dayCount();
    layOutAllDay(m_firstDay.addDays(days - 1));
    // A name's first three letters, however wide, and the ellipsis: "Mar…" tells the workers apart,
    // "M…" does not.
    QFont bold = font();
    bold.setBold(true);
    const qreal readableWidth = QFontMetricsF(bold).horizontalAdvance(QStringLiteral("MMM…")) + 9;
    // Timed entries per day, clipped to the shown hours; overlapping ones share the column, as long as
    // each keeps a readable width. Otherwise every day lists its entries, so that the days still compare.
    m_listed = false;
    for (int column = 0; column < days && !m_listed; ++column)
        m_listed = !layOutDay(column, readableWidth);
    m_listBottom = gridTop();
    if (m_listed) {
        m_timed.clear();
        for (int column = 0; column < days; ++column)
            listDay(column);
    }
    setMinimumHeight(int(gridBottom()) + 8);
    update();
}

qreal ScheduledWorkTimeGrid::gridBottom() const
{
    const qreal hours = gridTop() + (lastHour - firstHour) * hourHeight();
    return m_listed ? std::max(hours, m_listBottom) : hours;
}

void ScheduledWorkTimeGrid::layOutAllDay(const QDate &lastDay)
{
    // Full-day entries in lanes: each takes the first lane free over its days.
    QList<QList<std::pair<int, int>>> lanes; // per lane: occupied column ranges
    struct AllDayItem {
        int entry;
        int from;
        int to;
        int lane;
    };
    QList<AllDayItem> allDayItems;
    for (int i = 0; i < m_entries.size(); ++i) {
        const ScheduledWorkCalendarEntry &entry = m_entries[i];
        if (entry.startTime)
            continue;
        const QDate last = entry.endDate.value_or(entry.date);
        if (last < m_firstDay || entry.date > lastDay)
            continue;
        const int from = int(m_firstDay.daysTo(std::max(entry.date, m_firstDay)));
        const int to = int(m_firstDay.daysTo(std::min(last, lastDay)));
        int lane = 0;
        for (;; ++lane) {
            if (lane == lanes.size())
                lanes.append(QList<std::pair<int, int>>());
            const bool free = std::none_of(lanes[lane].begin(), lanes[lane].end(), [&](const std::pair<int, int> &r) {
                return r.first <= to && from <= r.second;
            });
            if (free)
                break;
        }
        lanes[lane].append({from, to});
        allDayItems.append({i, from, to, lane});
    }
    m_allDayLanes = int(lanes.size());
    const qreal columnWidth = dayWidth();
    const qreal allDayTop = headerHeight() + dayHeaderHeight() + 4;
    for (const AllDayItem &item : allDayItems) {
        const QRectF rect(timeColumnWidth() + item.from * columnWidth + 2, allDayTop + item.lane * 28,
                          (item.to - item.from + 1) * columnWidth - 4, 24);
        if (rect.bottom() <= allDayTop - 4 + 65)
            m_allDay.append({item.entry, rect, {}});
    }
}

QList<ScheduledWorkTimeGrid::Span> ScheduledWorkTimeGrid::daySpans(int column) const
{
    const QDate day = m_firstDay.addDays(column);
    const QDateTime dayStart(day, QTime(firstHour, 0));
    const QDateTime dayEnd(day, QTime(lastHour, 0));
    QList<Span> spans;
    for (int i = 0; i < m_entries.size(); ++i) {
        const ScheduledWorkCalendarEntry &entry = m_entries[i];
        if (!entry.startTime || !entry.endTime)
            continue;
        const QDateTime start = std::max(*entry.startTime, dayStart);
        const QDateTime end = std::min(*entry.endTime, dayEnd);
        if (!(start < end))
            continue;
        const qreal from = (QDateTime(day, QTime(0, 0)).secsTo(start) / 60.0 - firstHour * 60) / 60.0;
        const qreal to = (QDateTime(day, QTime(0, 0)).secsTo(end) / 60.0 - firstHour * 60) / 60.0;
        spans.append({i, from, to});
    }
    std::stable_sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) { return a.from < b.from; });
    return spans;
}

bool ScheduledWorkTimeGrid::layOutDay(int column, qreal readableWidth)
{
    const qreal columnWidth = dayWidth();
    const qreal top = gridTop();
    const QList<Span> spans = daySpans(column);
    QList<SideBySideSpan> sideBySide;
    sideBySide.reserve(spans.size());
    for (const Span &span : spans)
        sideBySide.append({0, span.from, span.to});
    const QList<SideBySidePlace> places = placeSideBySide(sideBySide);
    for (const SideBySidePlace &place : places) {
        if (columnWidth / place.columns - 2 < readableWidth)
            return false;
    }
    for (qsizetype s = 0; s < spans.size(); ++s) {
        const Span &span = spans[s];
        const qreal share = columnWidth / places[s].columns;
        const QRectF rect(timeColumnWidth() + column * columnWidth + places[s].column * share + 1,
                          top + span.from * hourHeight() + 1, share - 2,
                          std::max<qreal>(14, (span.to - span.from) * hourHeight() - 2));
        m_timed.append({span.entry, rect, tileLook(m_entries[span.entry])});
    }
    return true;
}

void ScheduledWorkTimeGrid::listDay(int column)
{
    // In the order the entries start (not where they enter the shown hours), then by name; each tile as
    // high as its lines, so that every one of them reads whole.
    const qreal columnWidth = dayWidth();
    const qreal lineHeight = QFontMetricsF(font()).height();
    QList<Piece> pieces;
    for (const Span &span : daySpans(column)) {
        TileLook look = tileLook(m_entries[span.entry]);
        wrapLines(look, columnWidth - 2 - 9);
        pieces.append({span.entry, QRectF(), std::move(look)});
    }
    std::stable_sort(pieces.begin(), pieces.end(), [this](const Piece &a, const Piece &b) {
        const QDateTime &startA = *m_entries[a.entry].startTime;
        const QDateTime &startB = *m_entries[b.entry].startTime;
        if (startA != startB)
            return startA < startB;
        return a.look.lines.value(0).localeAwareCompare(b.look.lines.value(0)) < 0;
    });
    qreal y = gridTop() + 2;
    for (Piece &piece : pieces) {
        const qreal height = qreal(piece.look.lines.size()) * lineHeight + 6;
        piece.rect = QRectF(timeColumnWidth() + column * columnWidth + 1, y, columnWidth - 2, height);
        y += height + 2;
        m_timed.append(std::move(piece));
    }
    m_listBottom = std::max(m_listBottom, y);
}

void ScheduledWorkTimeGrid::wrapLines(TileLook &look, qreal room) const
{
    const QFontMetricsF metrics(font());
    for (int line = 1; line < look.lines.size(); ++line) {
        const QString text = look.lines[line];
        // A status line in its own look stays one line, shortened if need be.
        if (metrics.horizontalAdvance(text) <= room || line == look.italicLine || line == look.dimLine)
            continue;
        for (const QString &separator : {QStringLiteral(" · "), QStringLiteral(" - "), QStringLiteral(" – ")}) {
            const qsizetype at = text.indexOf(separator);
            if (at < 0)
                continue;
            look.lines[line] = text.left(at + separator.size() - 1);
            look.lines.insert(line + 1, text.mid(at + separator.size()));
            for (int *index : {&look.italicLine, &look.dimLine}) {
                if (*index > line)
                    ++*index;
            }
            break;
        }
    }
}

int ScheduledWorkTimeGrid::pieceAt(const QPointF &point) const
{
    for (qsizetype i = m_allDay.size() - 1; i >= 0; --i) {
        if (m_allDay[i].rect.contains(point))
            return m_allDay[i].entry;
    }
    for (qsizetype i = m_timed.size() - 1; i >= 0; --i) {
        if (m_timed[i].rect.contains(point))
            return m_timed[i].entry;
    }
    return -1;
}

void ScheduledWorkTimeGrid::mousePressEvent(QMouseEvent *event)
{
    const QPointF point = event->position();
    if (previousRect().contains(point)) {
        Q_EMIT pageRequested(-1);
        return;
    }
    if (nextRect().contains(point)) {
        Q_EMIT pageRequested(1);
        return;
    }
    if (datesRect().contains(point)) {
        Q_EMIT datesTapped();
        return;
    }
    if (!m_interactive)
        return;
    const int entry = pieceAt(point);
    if (entry >= 0) {
        Q_EMIT entryTapped(entry);
        return;
    }
    if (point.x() < timeColumnWidth())
        return;
    const int column = int((point.x() - timeColumnWidth()) / dayWidth());
    if (column < 0 || column >= dayCount())
        return;
    const QDate day = m_firstDay.addDays(column);
    if (!m_dayView && point.y() >= headerHeight() && point.y() < headerHeight() + dayHeaderHeight()) {
        Q_EMIT dayHeaderTapped(day);
        return;
    }
    // A list has no hours: free space under a day plans a shift on that day, as its heading does.
    if (m_listed && point.y() >= gridTop()) {
        Q_EMIT dayHeaderTapped(day);
        return;
    }
    if (point.y() >= gridTop()) {
        const int hour = firstHour + int((point.y() - gridTop()) / hourHeight());
        if (hour < lastHour)
            Q_EMIT slotTapped(QDateTime(day, QTime(hour, 0)));
    }
}

bool ScheduledWorkTimeGrid::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const int index = pieceAt(help->pos());
        if (index >= 0) {
            const ScheduledWorkCalendarEntry &entry = m_entries[index];
            if (const auto *time = std::get_if<TrackedTime>(&entry.payload)) {
                QString text =
                    QStringLiteral("Gearbeitet: ") + entry.title + QStringLiteral(" · ") + trackedTimeLabel(*time);
                if (time->status == TrackedTimeStatus::ongoing)
                    text += QStringLiteral(" · Läuft");
                else if (time->status == TrackedTimeStatus::pending)
                    text += QStringLiteral(" · Offen · nicht freigegeben");
                QToolTip::showText(help->globalPos(), text, this);
                return true;
            }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void ScheduledWorkTimeGrid::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const ThemeColors &colors = themeColors();
    painter.fillRect(rect(), colors.background);
    const qreal columnWidth = dayWidth();

    // Header: arrows, dates, week number.
    painter.drawPixmap(previousRect().toRect().adjusted(4, 4, -4, -4),
                       kitPixmap(IconKind::chevronLeft, colors.onSurface, 24, devicePixelRatioF()));
    painter.drawPixmap(nextRect().toRect().adjusted(4, 4, -4, -4),
                       kitPixmap(IconKind::chevronRight, colors.onSurface, 24, devicePixelRatioF()));
    QFont headerFont = font();
    headerFont.setBold(true);
    headerFont = scaledFont(headerFont, 1.15, QFont::Bold);
    painter.setFont(headerFont);
    painter.setPen(colors.onSurface);
    painter.drawText(datesRect(), Qt::AlignCenter, headerText());
    QFont small = font();
    small = scaledFont(small, 0.85, small.weight());
    painter.setFont(small);
    if (!m_dayView) {
        painter.setPen(colors.muted);
        painter.drawText(QRectF(0, headerHeight(), timeColumnWidth(), dayHeaderHeight()), Qt::AlignCenter,
                         QStringLiteral("KW ") + QString::number(m_firstDay.weekNumber()));
        const QList<WeekDayHeading> headings = dayHeadings();
        for (int column = 0; column < 7; ++column) {
            const QDate day = m_firstDay.addDays(column);
            const QRectF cell(timeColumnWidth() + column * columnWidth, headerHeight(), columnWidth, dayHeaderHeight());
            const bool today = m_now.isValid() && day == m_now.date();
            QFont dayFont = small;
            dayFont.setBold(today);
            painter.setFont(dayFont);
            painter.setPen(today ? colors.primary : colors.onSurface);
            painter.drawText(cell.adjusted(2, 2, -2, -cell.height() / 2), Qt::AlignCenter, headings.at(column).weekday);
            painter.drawText(cell.adjusted(2, cell.height() / 2 - 2, -2, -2), Qt::AlignCenter,
                             headings.at(column).date);
        }
    }

    // Grid lines and hour labels; a list has its times on its tiles.
    const qreal top = gridTop();
    const qreal bottom = gridBottom();
    painter.setFont(small);
    for (int hour = firstHour; hour <= lastHour && !m_listed; ++hour) {
        const qreal y = top + (hour - firstHour) * hourHeight();
        painter.setPen(QPen(colors.outline, 1));
        painter.drawLine(QPointF(timeColumnWidth(), y), QPointF(width(), y));
        if (hour < lastHour) {
            painter.setPen(colors.muted);
            painter.drawText(QRectF(0, y - 8, timeColumnWidth() - 8, 16), Qt::AlignRight | Qt::AlignVCenter,
                             QStringLiteral("%1:00").arg(hour, 2, 10, QChar(u'0')));
        }
    }
    painter.setPen(QPen(colors.outline, 1));
    for (int column = 0; column <= dayCount(); ++column) {
        const qreal x = timeColumnWidth() + column * columnWidth;
        painter.drawLine(QPointF(x, headerHeight()), QPointF(x, bottom));
    }
    painter.drawLine(QPointF(timeColumnWidth(), top), QPointF(width(), top));

    for (const Piece &piece : m_allDay)
        paintAllDay(painter, piece);
    m_plainFont = font();
    m_boldFont = m_plainFont;
    m_boldFont.setBold(true);
    m_italicFont = m_boldFont;
    m_italicFont.setItalic(true);
    m_plainMetrics = QFontMetricsF(m_plainFont);
    m_boldMetrics = QFontMetricsF(m_boldFont);
    m_italicMetrics = QFontMetricsF(m_italicFont);
    m_lineHeight = m_plainMetrics.height();
    painter.save();
    painter.setClipRect(QRectF(timeColumnWidth(), top, width() - timeColumnWidth(), bottom - top));
    const QRect exposed = event->rect();
    for (const Piece &piece : m_timed) {
        if (piece.rect.intersects(exposed))
            paintTile(painter, piece);
    }
    painter.restore();

    // The current time.
    if (m_now.isValid() && !m_listed) {
        const int column = int(m_firstDay.daysTo(m_now.date()));
        const qreal hours = m_now.time().hour() + m_now.time().minute() / 60.0;
        if (column >= 0 && column < dayCount() && hours >= firstHour && hours <= lastHour) {
            const qreal y = top + (hours - firstHour) * hourHeight();
            painter.setPen(QPen(colors.primary, 2));
            painter.drawLine(QPointF(timeColumnWidth() + column * columnWidth, y),
                             QPointF(timeColumnWidth() + (column + 1) * columnWidth, y));
        }
    }
}

void ScheduledWorkTimeGrid::paintAllDay(QPainter &painter, const Piece &piece) const
{
    const ScheduledWorkCalendarEntry &entry = m_entries[piece.entry];
    const ThemeColors &colors = themeColors();
    const QColor entryColor = entry.color ? gridArgb(*entry.color) : colors.primary;
    const bool holiday = std::holds_alternative<PublicHoliday>(entry.payload);
    const auto *vacation = std::get_if<Vacation>(&entry.payload);
    const bool requested = vacation && vacation->status == VacationStatus::requested;
    QColor background = holiday ? gridContainer() : requested ? gridOver(entryColor, 0.12) : entryColor;
    QPainterPath path;
    path.addRoundedRect(piece.rect, 5, 5);
    painter.fillPath(path, background);
    if (requested) {
        painter.setPen(QPen(entryColor, 1.5));
        painter.drawPath(path);
    }
    QString text = entry.title;
    QFont font = painter.font();
    font.setItalic(requested);
    if (requested)
        text += QStringLiteral(" · beantragt");
    painter.setFont(font);
    painter.setPen(holiday || requested ? colors.onSurface : gridContrastText(entryColor));
    const QFontMetricsF metrics(font);
    painter.drawText(piece.rect.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                     metrics.elidedText(text, Qt::ElideRight, piece.rect.width() - 12));
    font.setItalic(false);
    painter.setFont(font);
}

ScheduledWorkTimeGrid::TileLook ScheduledWorkTimeGrid::tileLook(const ScheduledWorkCalendarEntry &entry) const
{
    const ThemeColors &colors = themeColors();
    TileLook look;
    QStringList &lines = look.lines;
    QColor &background = look.background;
    QColor &text = look.text;
    QColor &border = look.border;
    int &italicLine = look.italicLine;
    QColor &italicColor = look.italicColor;
    std::optional<IconKind> &icon = look.icon;
    text = Qt::white;
    if (const auto *shift = std::get_if<ScheduledWork>(&entry.payload)) {
        background = gridOver(shift->remote ? QColor(0x607D8B) : colors.primary, 0.9);
        lines << gridWorkerName(shift->user, shift->userEmail)
              << germanLocalClock(shift->startTime) + QStringLiteral(" - ") + germanLocalClock(shift->endTime);
        if (shift->remote) {
            lines << QStringLiteral("Remote");
            look.dimLine = 2;
        }
    } else if (const auto *vacation = std::get_if<Vacation>(&entry.payload)) {
        const QColor typeColor = gridArgb(vacationTypeColor(vacation->vacationType));
        const bool requested = vacation->status == VacationStatus::requested;
        background = requested ? colors.surface : gridContainer();
        border = requested ? typeColor : QColor();
        text = colors.onSurface;
        lines << gridWorkerName(vacation->user, vacation->userEmail)
              << vacationTypeLabel(vacation->vacationType) + QStringLiteral(" · ") +
                     germanLocalClock(vacation->startTime) + QStringLiteral(" - ") +
                     germanLocalClock(vacation->endTime);
        if (requested) {
            lines << QStringLiteral("beantragt");
            italicLine = 2;
            italicColor = typeColor;
        }
    } else if (const auto *time = std::get_if<TrackedTime>(&entry.payload)) {
        background = gridOver(gridArgb(trackedTimeStatusColor(time->status)), 0.9);
        lines << entry.title << trackedTimeLabel(*time);
        if (time->status == TrackedTimeStatus::ongoing)
            lines << QStringLiteral("Läuft");
        else if (time->status == TrackedTimeStatus::pending)
            lines << QStringLiteral("Offen · nicht freigegeben");
        if (lines.size() > 2) {
            italicLine = 2;
            italicColor = gridOver(Qt::white, 0.86);
        }
        icon = time->endTime ? IconKind::update : IconKind::build;
    } else {
        background = gridContainer();
        text = colors.onSurface;
        lines << entry.title;
    }
    return look;
}

void ScheduledWorkTimeGrid::paintTile(QPainter &painter, const Piece &piece) const
{
    const TileLook &look = piece.look;
    const QStringList &lines = look.lines;
    const QColor &text = look.text;
    const QColor &border = look.border;
    const int italicLine = look.italicLine;
    const QColor &italicColor = look.italicColor;
    const std::optional<IconKind> &icon = look.icon;
    const QColor &background = look.background;
    // A sliver too small to show its corners is a plain rectangle, which the raster engine fills
    // without antialiasing: a crowded week stays within a frame.
    if (piece.rect.width() < 12 || piece.rect.height() < 12) {
        painter.fillRect(piece.rect, border.isValid() ? border : background);
        return;
    }
    painter.setPen(border.isValid() ? QPen(border, 1.5) : QPen(Qt::NoPen));
    painter.setBrush(background);
    painter.drawRoundedRect(piece.rect, 5, 5);
    // Text only where it can be read; a sliver of a tile shows its colour alone.
    if (piece.rect.width() < 24 || piece.rect.height() < m_lineHeight)
        return;
    painter.save();
    painter.setClipRect(piece.rect.adjusted(1, 1, -1, -1));
    qreal y = piece.rect.top() + 3;
    qreal x = piece.rect.left() + 5;
    if (icon) {
        painter.drawPixmap(QPointF(x, y + 1), kitPixmap(*icon, Qt::white, 14, devicePixelRatioF()));
        x += 17;
    }
    const bool elide = piece.rect.width() >= 60;
    for (int index = 0; index < lines.size() && y + m_lineHeight <= piece.rect.bottom() + 2; ++index) {
        const bool italic = index == italicLine;
        const QFont &font = italic ? m_italicFont : index == 0 ? m_boldFont : m_plainFont;
        const QFontMetricsF &metrics = italic ? m_italicMetrics : index == 0 ? m_boldMetrics : m_plainMetrics;
        painter.setFont(font);
        QColor pen = italic ? italicColor : text;
        if (index == look.dimLine)
            pen = gridOver(text, 0.78);
        painter.setPen(pen);
        const qreal left = index == 0 ? x : piece.rect.left() + 5;
        const QString shown =
            elide ? metrics.elidedText(lines[index], Qt::ElideRight, piece.rect.right() - left - 4) : lines[index];
        painter.drawText(QPointF(left, y + metrics.ascent()), shown);
        y += m_lineHeight;
    }
    painter.restore();
}

} // namespace scheduled_work
