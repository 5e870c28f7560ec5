#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

#include "components/icons.h"
#include "components/week_day_headings.h"
#include "features/scheduled_work/blocs/scheduled_work_state.h"

namespace scheduled_work {

// The work plan's own week and day calendar: a header with paging arrows, the dates ("KW" in the
// week view), weekday columns, a row of full-day entries and an hour grid from 8:00 to 22:00 with the
// timed entries side by side where they overlap. Where a day holds more overlapping entries than its
// column has room for side by side (a shop with dozens of workers on the same hours), the week is shown
// as a roster instead: each day's timed entries one below the other in the order they start, every one
// a whole tile wide and as high as its lines, and the calendar grows downwards and scrolls. Layout is
// computed once per change of entries or size, so that painting a full week stays cheap.
class ScheduledWorkTimeGrid : public QWidget {
    Q_OBJECT

public:
    static constexpr int firstHour = 8;
    static constexpr int lastHour = 22;

    explicit ScheduledWorkTimeGrid(QWidget *parent = nullptr);

    // `firstDay` is the Monday in the week view, the shown day in the day view.
    void setView(const QDate &firstDay, bool dayView);
    void setEntries(QList<ScheduledWorkCalendarEntry> entries);
    void setNow(const QDateTime &now);
    // Taps do something only for admins; everyone else only looks.
    void setInteractive(bool interactive) { m_interactive = interactive; }

    QDate firstDay() const { return m_firstDay; }
    // Whether the days show their entries as lists rather than on the hour grid (see above).
    bool listed() const { return m_listed; }
    int dayCount() const { return m_dayView ? 1 : 7; }
    const QList<ScheduledWorkCalendarEntry> &entries() const { return m_entries; }
    // Where an entry is drawn (the first piece); empty when it is not shown.
    QRectF entryRect(int index) const;
    QPointF slotPoint(const QDate &day, int hour) const;
    QPointF dayHeaderPoint(const QDate &day) const;
    QRectF previousRect() const;
    QRectF nextRect() const;
    QRectF datesRect() const;
    // "16.03.2026 - 22.03.2026" or "Montag, 16.03.2026".
    QString headerText() const;
    // The week view's day headings, Monday first, as painted (see weekDayHeadings).
    QList<WeekDayHeading> dayHeadings() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void entryTapped(int index);
    void slotTapped(const QDateTime &start);
    void dayHeaderTapped(const QDate &day);
    // -1 for the previous page, +1 for the next.
    void pageRequested(int delta);
    void datesTapped();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    // What a tile shows, worked out once per layout rather than in every paint.
    struct TileLook {
        QStringList lines;
        QColor background;
        QColor text;
        QColor border;
        int italicLine = -1;
        int dimLine = -1; // a plain line at 78 %
        QColor italicColor;
        std::optional<IconKind> icon;
    };
    struct Piece {
        int entry = 0;
        QRectF rect;
        TileLook look;
    };
    // A timed entry's share of one day, in hours from the first hour shown.
    struct Span {
        int entry;
        qreal from;
        qreal to;
    };
    QList<Span> daySpans(int column) const;
    TileLook tileLook(const ScheduledWorkCalendarEntry &entry) const;
    void relayout();
    void layOutAllDay(const QDate &lastDay);
    // Places one day's timed entries on the hour grid; false, placing nothing, where one of them would
    // be too narrow to read.
    bool layOutDay(int column, qreal readableWidth);
    void listDay(int column);
    // Breaks the lines under the name that are wider than `room` after a separator (" - ", " · "), so
    // that a list's narrow tile shows its hours whole.
    void wrapLines(TileLook &look, qreal room) const;
    qreal hourHeight() const { return m_dayView ? 42 : 60; }
    qreal headerHeight() const { return 44; }
    qreal dayHeaderHeight() const { return m_dayView ? 0 : 44; }
    qreal allDayHeight() const;
    qreal gridTop() const { return headerHeight() + dayHeaderHeight() + allDayHeight(); }
    qreal gridBottom() const;
    qreal timeColumnWidth() const { return 56; }
    qreal dayWidth() const;
    int pieceAt(const QPointF &point) const;
    void paintTile(QPainter &painter, const Piece &piece) const;
    void paintAllDay(QPainter &painter, const Piece &piece) const;

    QDate m_firstDay;
    bool m_dayView = false;
    bool m_interactive = true;
    QDateTime m_now;
    QList<ScheduledWorkCalendarEntry> m_entries;
    QList<Piece> m_timed;
    QList<Piece> m_allDay;
    int m_allDayLanes = 0;
    bool m_listed = false;
    qreal m_listBottom = 0;
    // Fonts of the tiles, set once per paint.
    mutable QFont m_plainFont;
    mutable QFont m_boldFont;
    mutable QFont m_italicFont;
    mutable QFontMetricsF m_plainMetrics{QFont()};
    mutable QFontMetricsF m_boldMetrics{QFont()};
    mutable QFontMetricsF m_italicMetrics{QFont()};
    mutable qreal m_lineHeight = 14;
};

// "seit 07:30" while running, else "07:30 – 16:05".
QString trackedTimeLabel(const TrackedTime &time);

} // namespace scheduled_work
