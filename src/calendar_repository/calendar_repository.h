#pragma once

#include <optional>
#include <utility>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "job_repository/models/calendar_event.h"
#include "shop_repository/models/public_calendar_time_slot.h"

// The shop's calendar entries and the public booking calendar. There is no live topic for calendar
// entries. Failures are thrown: the ApiError classes (the booking page tells a taken slot by
// ConflictError, a refused booking by ForbiddenError, a rate limit by TooManyRequestsError),
// RecordParseError for answers that cannot be read.
class CalendarRepository {
public:
    virtual ~CalendarRepository() = default;

    // (total count, the entries of the range). The search text is not sent.
    virtual QCoro::Task<std::pair<qint64, QList<CalendarEvent>>>
    queryCalendarEvents(QString searchText, int branchNumber, QDateTime start, QDateTime end) = 0;
    virtual QCoro::Task<CalendarEvent> createCalendarEvent(CalendarEvent event) = 0;
    // Sent to the loaded entry's id; the body is the edited entry.
    virtual QCoro::Task<CalendarEvent> updateCalendarEvent(CalendarEvent loaded, CalendarEvent edited) = 0;
    virtual QCoro::Task<void> deleteCalendarEvent(CalendarEvent event) = 0;
    // A booking of the public booking page, sent without a token.
    virtual QCoro::Task<CalendarEvent> createPublicCalendarEvent(int shopNumber, CalendarEvent event,
                                                                 std::optional<QString> jobNumber,
                                                                 std::optional<QString> plz) = 0;
    // The bookable slots of an ISO week, read without a token.
    virtual QCoro::Task<QList<PublicCalendarTimeSlot>> getAvailableTimeslots(int week, int shopNumber,
                                                                             int branchNumber) = 0;
};
