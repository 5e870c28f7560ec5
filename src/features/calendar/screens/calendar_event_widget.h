#pragma once

#include <optional>

#include <QCoro/QCoroTask>
#include <QDate>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include "components/week_day_headings.h"
#include "features/calendar/blocs/calendar_state.h"
#include "features/calendar/blocs/week_layout.h"

class DateTimePickers;
namespace home {
class HomeBloc;
}
class QTimer;
class QVariantAnimation;

namespace calendar {

class CalendarBloc;

// The week view: our own painted week calendar (Monday to Sunday, 6:00 to 22:00 in hour slots) with the
// entries of the holder's event store as tiles, overlapping ones side by side. Taps, long presses and
// Shift ranges become the holder's events; turning the week loads it. Coming from a job, it jumps to the
// handed-over date and lets the handed-over entry flash.
class CalendarEventWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int longPressMs = 500;
    static constexpr int flashStepMs = 400;
    static constexpr int slideMs = 300;

    // `home` may be none (the job calendar dialog reads nothing handed over).
    CalendarEventWidget(CalendarBloc &bloc, DateTimePickers &pickers, home::HomeBloc *home, QWidget *parent = nullptr);

    void setState(const CalendarState &state);

    QDate shownMonday() const { return m_monday; }
    // Shows the week holding `day`; a change of week loads it.
    void goToWeek(const QDate &day);
    const QList<WeekLayout::Tile> &tiles() const { return m_tiles; }
    // Lets the entry's tiles flash four times (the entry reached from a job).
    void highlight(const QString &eventId);
    WeekLayout::Geometry geometry() const;
    std::optional<QString> highlightedEventId() const { return m_highlightedId; }
    bool flashOn() const { return m_flashOn; }
    // The colour a tile of `piece` is painted with now.
    QColor tileColor(const CalendarEvent &piece) const;
    // The heading of each day, Monday first, as painted (see weekDayHeadings).
    QList<WeekDayHeading> dayHeadings() const;

    // The gestures, as the pointer handlers call them; public for tests that drive a precise gesture.
    void tapAt(const QPointF &point, bool shift);
    void longPressAt(const QPointF &point, bool shift);

Q_SIGNALS:
    void flashChanged(bool on);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void relayout();
    void onDate(const QDateTime &slot, bool isBlocker, bool shift);
    void changeWeek(const QDate &monday, int direction);
    void startFlash();
    void readNavigationTarget();
    QCoro::Task<void> pickWeek();
    void paintWeek(QPainter &painter, qreal offset);
    void paintWeekHeader(QPainter &painter, const WeekLayout::Geometry &g);
    void paintWeekTiles(QPainter &painter);

    CalendarBloc &m_bloc;
    DateTimePickers &m_pickers;
    QPointer<home::HomeBloc> m_home;
    CalendarState m_state;
    QDate m_monday;
    QList<WeekLayout::Tile> m_tiles;
    // The texts of each tile, cut to its size when the tiles are placed, so painting only draws.
    struct TileText {
        QString title;
        QString times;
        QStringList description;
    };
    QList<TileText> m_tileTexts;
    // Each tile drawn once into a picture until the tiles are placed again or the theme changes; a
    // repaint (the time line, a slide, a flash) then only copies them.
    mutable QList<QPixmap> m_tileCache;
    void paintTile(QPainter &painter, int index, const QRectF &box) const;

    QTimer *m_longPress = nullptr;
    QPointF m_pressPoint;
    bool m_pressShift = false;
    bool m_pressActive = false;
    bool m_longPressFired = false;

    QTimer *m_flashTimer = nullptr;
    int m_flashCounter = 0;
    bool m_flashOn = false;
    std::optional<QString> m_highlightedId;
    bool m_navigationRead = false;

    QVariantAnimation *m_slide = nullptr;
    QPixmap m_previousWeek;
    int m_slideDirection = 0;
    qreal m_slideProgress = 1;
};

} // namespace calendar
