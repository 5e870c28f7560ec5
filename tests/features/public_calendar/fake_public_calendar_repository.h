#pragma once

#include <QMap>

#include "calendar_repository/calendar_repository.h"
#include "support/call_script.h"

// An in-memory public booking calendar: free slots per bare week number; bookings are recorded.
// Calls are scripted by "getAvailableTimeslots <week>" and "createPublicCalendarEvent".
class FakePublicCalendarRepository : public CalendarRepository {
public:
    struct Booking {
        int shopNumber = 0;
        CalendarEvent event;
        std::optional<QString> jobNumber;
        std::optional<QString> plz;
    };

    CallScript script;
    QMap<int, QList<PublicCalendarTimeSlot>> slotsByWeek;
    QList<int> weeksAsked;
    QList<int> branchesAsked;
    QList<Booking> bookings;

    QCoro::Task<std::pair<qint64, QList<CalendarEvent>>> queryCalendarEvents(QString, int, QDateTime,
                                                                             QDateTime) override
    {
        co_return std::pair<qint64, QList<CalendarEvent>>{};
    }
    QCoro::Task<CalendarEvent> createCalendarEvent(CalendarEvent event) override { co_return event; }
    QCoro::Task<CalendarEvent> updateCalendarEvent(CalendarEvent, CalendarEvent edited) override { co_return edited; }
    QCoro::Task<void> deleteCalendarEvent(CalendarEvent) override { co_return; }
    QCoro::Task<CalendarEvent> createPublicCalendarEvent(int shopNumber, CalendarEvent event,
                                                         std::optional<QString> jobNumber,
                                                         std::optional<QString> plz) override
    {
        co_await script.step(QStringLiteral("createPublicCalendarEvent"));
        bookings.append({shopNumber, event, jobNumber, plz});
        co_return event;
    }
    QCoro::Task<QList<PublicCalendarTimeSlot>> getAvailableTimeslots(int week, int, int branchNumber) override
    {
        weeksAsked.append(week);
        branchesAsked.append(branchNumber);
        const QList<PublicCalendarTimeSlot> answer = slotsByWeek.value(week);
        co_await script.step(QStringLiteral("getAvailableTimeslots %1").arg(week));
        co_return answer;
    }
};

// A free slot on `day` from `hour` for `minutes`; its weekday follows the day.
inline PublicCalendarTimeSlot publicSlotFixture(const QDate &day, int hour, int minutes = 30, int minute = 0)
{
    PublicCalendarTimeSlot slot;
    slot.publicCalendarTimeSlotId = QStringLiteral("slot-%1-%2%3").arg(day.toString(Qt::ISODate)).arg(hour).arg(minute);
    slot.branchNumber = 1;
    slot.weekday = day.dayOfWeek() - 1;
    slot.startTime = QDateTime(day, QTime(hour, minute));
    slot.endTime = slot.startTime.addSecs(minutes * 60);
    slot.durationMinutes = minutes;
    return slot;
}
