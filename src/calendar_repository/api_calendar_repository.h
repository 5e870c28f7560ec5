#pragma once

#include <memory>

#include "api_repository/api_record_collection.h"
#include "calendar_repository/calendar_repository.h"

class ApiCalendarRepository : public CalendarRepository {
public:
    explicit ApiCalendarRepository(std::shared_ptr<ExpressApiRepository> api);

    static inline const QString dataText = QStringLiteral("Failed to parse calendarEvent data: ");
    static inline const QString timeslotsDataText = QStringLiteral("Failed to parse public calendar timeslots: ");

    // A bound of the range query: "2026-01-05 00:00:00.000", with microseconds when not zero (never,
    // at Qt's precision) and a trailing "Z" for a UTC value.
    static QString rangeText(const QDateTime &time);
    // The week shown from Monday 00:00:00.000 local time to seven days later less one millisecond.
    static std::pair<QDateTime, QDateTime> weekRange(const QDate &monday);

    QCoro::Task<std::pair<qint64, QList<CalendarEvent>>> queryCalendarEvents(QString searchText, int branchNumber,
                                                                             QDateTime start, QDateTime end) override;
    QCoro::Task<CalendarEvent> createCalendarEvent(CalendarEvent event) override;
    QCoro::Task<CalendarEvent> updateCalendarEvent(CalendarEvent loaded, CalendarEvent edited) override;
    QCoro::Task<void> deleteCalendarEvent(CalendarEvent event) override;
    QCoro::Task<CalendarEvent> createPublicCalendarEvent(int shopNumber, CalendarEvent event,
                                                         std::optional<QString> jobNumber,
                                                         std::optional<QString> plz) override;
    QCoro::Task<QList<PublicCalendarTimeSlot>> getAvailableTimeslots(int week, int shopNumber,
                                                                     int branchNumber) override;

private:
    std::shared_ptr<ExpressApiRepository> m_api;
    ApiRecordCollection<CalendarEvent> m_events;
};
