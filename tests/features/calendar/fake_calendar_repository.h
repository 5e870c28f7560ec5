#pragma once

#include <QList>

#include "calendar_repository/calendar_repository.h"
#include "support/call_script.h"

// An in-memory calendar: the range query answers `events` (all of them, whatever the range), saves
// and deletes are recorded and change `events`.
class FakeCalendarRepository : public CalendarRepository {
public:
    CallScript script;
    QList<CalendarEvent> events;
    QList<CalendarEvent> saved;
    QList<CalendarEvent> deleted;
    QList<std::pair<QDateTime, QDateTime>> ranges;

    QCoro::Task<std::pair<qint64, QList<CalendarEvent>>> queryCalendarEvents(QString, int branchNumber, QDateTime start,
                                                                             QDateTime end) override
    {
        ranges.append({start, end});
        const QList<CalendarEvent> answer = events;
        co_await script.step(
            QStringLiteral("queryCalendarEvents %1 %2").arg(branchNumber).arg(start.toString(Qt::ISODate)));
        co_return std::pair<qint64, QList<CalendarEvent>>{answer.size(), answer};
    }
    QCoro::Task<CalendarEvent> createCalendarEvent(CalendarEvent event) override
    {
        co_await script.step(QStringLiteral("createCalendarEvent"));
        event.calendarEventId = QStringLiteral("new-%1").arg(saved.size() + 1);
        saved.append(event);
        events.append(event);
        co_return event;
    }
    QCoro::Task<CalendarEvent> updateCalendarEvent(CalendarEvent, CalendarEvent edited) override
    {
        co_await script.step(QStringLiteral("updateCalendarEvent ") + edited.calendarEventId);
        saved.append(edited);
        co_return edited;
    }
    QCoro::Task<void> deleteCalendarEvent(CalendarEvent event) override
    {
        co_await script.step(QStringLiteral("deleteCalendarEvent ") + event.calendarEventId);
        deleted.append(event);
    }
    QCoro::Task<CalendarEvent> createPublicCalendarEvent(int, CalendarEvent event, std::optional<QString>,
                                                         std::optional<QString>) override
    {
        co_return event;
    }
    QCoro::Task<QList<PublicCalendarTimeSlot>> getAvailableTimeslots(int, int, int) override { co_return {}; }
};

inline CalendarEvent calendarFixture(const QString &id, const QDateTime &start, const QDateTime &end,
                                     CalendarEventCategory category = CalendarEventCategory::manual)
{
    CalendarEventData data;
    data.calendarEventId = id;
    data.title = QStringLiteral("Termin ") + id;
    data.description = QStringLiteral("Beschreibung");
    data.category = category;
    data.confirmed = true;
    data.startTime = start;
    data.endTime = end;
    data.branchNumber = 1;
    return CalendarEvent(data);
}
