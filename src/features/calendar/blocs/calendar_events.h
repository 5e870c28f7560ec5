#pragma once

#include <optional>

#include <QDateTime>

#include "core/bloc/consume_ui_event.h"
#include "job_repository/models/calendar_event.h"

namespace calendar {

// Events of CalendarBloc.
struct LoadCalendarEvents {
    std::optional<QDateTime> start; // none: the state's range
    std::optional<QDateTime> end;
    bool operator==(const LoadCalendarEvents &) const = default;
};

struct EditCalendarEvent {
    std::optional<CalendarEvent> event;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    bool isBlocker = false;
};

struct SaveCalendarEvent {
    CalendarEvent event;
};

struct DeleteCalendarEvent {
    CalendarEvent event;
};

struct SetShiftStartDate {
    std::optional<QDateTime> date;
};

} // namespace calendar
