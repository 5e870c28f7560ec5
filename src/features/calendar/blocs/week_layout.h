#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "features/calendar/blocs/calendar_event_store.h"

namespace calendar {

// The geometry of the week view, kept apart from the widget so that placing tiles and finding what
// lies under the pointer are plain functions that tests can check without painting.
namespace WeekLayout {

inline constexpr int firstHour = 6;
inline constexpr int lastHour = 22; // the grid ends at 22:00
inline constexpr int hourCount = lastHour - firstHour;
// A tile is never lower than one line of its title, however short its entry.
inline constexpr qreal minimumTileHeight = 22;

struct Geometry {
    QSizeF size;                 // the whole view
    qreal navigationHeight = 44; // arrows and the week's dates
    qreal dayHeaderHeight = 48;  // weekday and date
    qreal timeColumnWidth = 64;  // hour labels, "KW" above them

    qreal gridTop() const { return navigationHeight + dayHeaderHeight; }
    qreal gridLeft() const { return timeColumnWidth; }
    qreal dayWidth() const { return qMax<qreal>(1, (size.width() - timeColumnWidth) / 7); }
    qreal hourHeight() const { return qMax<qreal>(1, (size.height() - gridTop()) / hourCount); }
    QRectF gridRect() const;
    QRectF dayHeaderRect(int day) const; // day 0 is Monday
    QRectF slotRect(int day, int hour) const;
    QRectF weekNumberRect() const;
    QRectF previousArrowRect() const;
    QRectF nextArrowRect() const;
    QRectF datesRect() const;
};

// A placed tile: the entry it shows, its day and its share of the day's width among the tiles it
// overlaps (column `column` of `columns`), and its rectangle.
struct Tile {
    int entry = 0;
    int day = 0;
    int column = 0;
    int columns = 1;
    QRectF rect;

    bool operator==(const Tile &) const = default;
};

// Places the entries of the week that starts on `monday`. Entries overlapping in time on one day stand
// side by side: each cluster of overlapping entries is split into as many columns as it needs at most
// at one time, and each entry takes the first free column. Entries outside the shown hours are clipped
// to them; entries wholly outside the week or the hours are left out. A short entry's tile is
// `minimumTileHeight` high, and overlaps as a tile of that length would.
QList<Tile> placeTiles(const QList<CalendarWeekEntry> &entries, const QDate &monday, const Geometry &geometry);

enum class HitKind { none, tile, slot, dayHeader, previousWeek, nextWeek, dates };

struct Hit {
    HitKind kind = HitKind::none;
    int entry = -1; // a tile's entry
    QDateTime time; // a slot's start or a day header's 00:00 (local)

    bool operator==(const Hit &) const = default;
};

// What lies under `point`: a tile first (the last placed wins, as it is painted on top), then a slot.
Hit hitTest(const QList<Tile> &tiles, const QPointF &point, const QDate &monday, const Geometry &geometry);

// "20.10.2025 - 26.10.2025".
QString weekTitle(const QDate &monday);
// "KW 43".
QString weekNumberText(const QDate &day);
// The Monday of the week holding `day`.
QDate mondayOf(const QDate &day);

} // namespace WeekLayout

} // namespace calendar
