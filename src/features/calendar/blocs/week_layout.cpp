#include "features/calendar/blocs/week_layout.h"

#include <algorithm>

#include "core/utils/date_helper.h"
#include "core/utils/german_date.h"
#include "core/utils/side_by_side.h"

namespace calendar {

namespace WeekLayout {

QRectF Geometry::gridRect() const
{
    return {gridLeft(), gridTop(), dayWidth() * 7, hourHeight() * hourCount};
}

QRectF Geometry::dayHeaderRect(int day) const
{
    return {gridLeft() + day * dayWidth(), navigationHeight, dayWidth(), dayHeaderHeight};
}

QRectF Geometry::slotRect(int day, int hour) const
{
    return {gridLeft() + day * dayWidth(), gridTop() + (hour - firstHour) * hourHeight(), dayWidth(), hourHeight()};
}

QRectF Geometry::weekNumberRect() const
{
    return {0, navigationHeight, timeColumnWidth, dayHeaderHeight};
}

QRectF Geometry::previousArrowRect() const
{
    return {0, 0, navigationHeight, navigationHeight};
}

QRectF Geometry::nextArrowRect() const
{
    return {size.width() - navigationHeight, 0, navigationHeight, navigationHeight};
}

QRectF Geometry::datesRect() const
{
    const qreal width = qMin<qreal>(260, size.width() - 2 * navigationHeight);
    return {(size.width() - width) / 2, 0, width, navigationHeight};
}

namespace {

struct Span {
    int entry;
    int day;
    qreal startMinute;
    qreal endMinute;
};

qreal weekMinuteOfDay(const QDateTime &time)
{
    const QTime clock = time.time();
    return clock.hour() * 60 + clock.minute() + clock.second() / 60.0;
}

} // namespace

QList<Tile> placeTiles(const QList<CalendarWeekEntry> &entries, const QDate &monday, const Geometry &geometry)
{
    const qreal shownStart = firstHour * 60;
    const qreal shownEnd = lastHour * 60;
    QList<Span> spans;
    for (int i = 0; i < entries.size(); ++i) {
        const QDateTime start = entries[i].startTime.toLocalTime();
        const QDateTime end = entries[i].endTime.toLocalTime();
        const qint64 day = monday.daysTo(start.date());
        if (day < 0 || day > 6)
            continue;
        qreal from = weekMinuteOfDay(start);
        // A piece ends on its own day; an end on a later day (not cut) runs to the end of the grid.
        qreal to = end.date() == start.date() ? weekMinuteOfDay(end) : 24 * 60;
        from = std::max(from, shownStart);
        to = std::min(to, shownEnd);
        if (to <= from) {
            if (weekMinuteOfDay(start) >= shownEnd || to < shownStart)
                continue;
            to = std::min(from + 15, shownEnd); // a zero-length entry still shows as a thin tile
            if (to <= from)
                continue;
        }
        const qreal minimumMinutes = minimumTileHeight / geometry.hourHeight() * 60;
        if (to - from < minimumMinutes) {
            to = std::min(from + minimumMinutes, shownEnd);
            from = std::max(shownStart, to - minimumMinutes);
        }
        spans.append({i, int(day), from, to});
    }
    std::stable_sort(spans.begin(), spans.end(), [](const Span &a, const Span &b) {
        if (a.day != b.day)
            return a.day < b.day;
        if (a.startMinute != b.startMinute)
            return a.startMinute < b.startMinute;
        return a.endMinute > b.endMinute;
    });

    QList<SideBySideSpan> sideBySide;
    sideBySide.reserve(spans.size());
    for (const Span &span : spans)
        sideBySide.append({span.day, span.startMinute, span.endMinute});
    const QList<SideBySidePlace> places = placeSideBySide(sideBySide);
    QList<Tile> tiles;
    for (qsizetype i = 0; i < spans.size(); ++i) {
        const Span &span = spans[i];
        const auto [column, columns] = places[i];
        const qreal width = geometry.dayWidth() / columns;
        const QRectF rect(geometry.gridLeft() + span.day * geometry.dayWidth() + column * width,
                          geometry.gridTop() + (span.startMinute - shownStart) / 60 * geometry.hourHeight(), width,
                          (span.endMinute - span.startMinute) / 60 * geometry.hourHeight());
        tiles.append({span.entry, span.day, column, columns, rect});
    }
    return tiles;
}

Hit hitTest(const QList<Tile> &tiles, const QPointF &point, const QDate &monday, const Geometry &geometry)
{
    if (geometry.previousArrowRect().contains(point))
        return {HitKind::previousWeek, -1, {}};
    if (geometry.nextArrowRect().contains(point))
        return {HitKind::nextWeek, -1, {}};
    if (geometry.datesRect().contains(point))
        return {HitKind::dates, -1, {}};
    for (auto tile = tiles.crbegin(); tile != tiles.crend(); ++tile) {
        if (tile->rect.contains(point))
            return {HitKind::tile, tile->entry, {}};
    }
    for (int day = 0; day < 7; ++day) {
        if (geometry.dayHeaderRect(day).contains(point))
            return {HitKind::dayHeader, -1, QDateTime(monday.addDays(day), QTime(0, 0))};
    }
    const QRectF grid = geometry.gridRect();
    if (!grid.contains(point))
        return {};
    const int day = std::clamp(int((point.x() - grid.left()) / geometry.dayWidth()), 0, 6);
    const int hour =
        std::clamp(firstHour + int((point.y() - grid.top()) / geometry.hourHeight()), firstHour, lastHour - 1);
    return {HitKind::slot, -1, QDateTime(monday.addDays(day), QTime(hour, 0))};
}

QString weekTitle(const QDate &monday)
{
    return germanDate(monday) + QStringLiteral(" - ") + germanDate(monday.addDays(6));
}

QString weekNumberText(const QDate &day)
{
    return QStringLiteral("KW ") + QString::number(DateHelper::getIsoWeekNumber(QDateTime(day, QTime(12, 0))));
}

QDate mondayOf(const QDate &day)
{
    return day.addDays(1 - day.dayOfWeek());
}

} // namespace WeekLayout

} // namespace calendar
