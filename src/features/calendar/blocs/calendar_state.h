#pragma once

#include <map>
#include <memory>
#include <optional>
#include <variant>

#include <QDateTime>
#include <QList>
#include <QString>

#include "customer_repository/models/customer.h"
#include "features/calendar/blocs/calendar_event_store.h"
#include "job_repository/models/calendar_event.h"
#include "job_repository/models/job.h"

namespace calendar {

enum class CalendarStatus { loading, loaded, error };

// A request to the view to open the appointment dialog.
struct ShowEditCalendarEventDialog {
    std::optional<CalendarEvent> event;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    std::optional<Job> job;
    std::optional<Customer> customer;
};

// A request to the view to open the blocker dialog.
struct ShowEditBlockerDialog {
    std::optional<CalendarEvent> event;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
};

// One-shot requests compare by identity: every new request differs from every earlier one, so the
// same dialog asked for twice opens twice.
using CalendarUiEvent = std::variant<ShowEditCalendarEventDialog, ShowEditBlockerDialog>;
using CalendarUiEventPtr = std::shared_ptr<const CalendarUiEvent>;

struct CalendarState {
    CalendarStatus status = CalendarStatus::loading;
    std::shared_ptr<CalendarEventStore> eventStore = std::make_shared<CalendarEventStore>();
    std::optional<QList<CalendarEvent>> calendarEvents;
    std::map<QString, CalendarEvent> calendarEventsHead;
    CalendarUiEventPtr uiEvent;
    int branchNumber = 0;
    QDateTime start;
    QDateTime end;
    std::optional<qint64> totalDocumentCountDateRange;
    std::optional<QString> query;
    std::optional<QString> message;
    std::optional<QDateTime> shiftSelectStartDate;

    bool operator==(const CalendarState &) const = default;

    // A copy without the pending dialog request: every step after the one that asks drops it, so a
    // request opens its dialog once. The holder's steps start from it.
    CalendarState consumeUiEvent() const
    {
        CalendarState copy = *this;
        copy.uiEvent.reset();
        return copy;
    }

    // The state a new holder starts with: the current week of `now`.
    static CalendarState initial(int branchNumber, const QDateTime &now);
};

// Cuts an entry spanning several calendar days into one piece per day touched (local time): the first
// from its start to 23:59:59, full days from 00:00 to 23:59:59, the last from 00:00 to its end. Days
// are calendar days, so a day of 23 or 25 hours still gets exactly one piece; an end at 00:00 exactly
// gives the last day no piece.
QList<CalendarEvent> calendarDayPieces(const CalendarEvent &event);

} // namespace calendar
