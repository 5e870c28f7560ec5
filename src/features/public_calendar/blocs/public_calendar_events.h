#pragma once

#include "core/bloc/consume_ui_event.h"
#include "core/bloc/empty_event.h"
#include "job_repository/models/calendar_event.h"

// Events of PublicCalendarBloc.

namespace public_calendar {

// Loads the free slots of the selected week.
struct LoadAvailableTimesWeek : EmptyEvent<LoadAvailableTimesWeek> {};

// 0 Monday to 6 Sunday.
struct ChangeSelectedWeekday {
    int weekday = 0;
    bool operator==(const ChangeSelectedWeekday &) const = default;
};

// +1 or -1 from the page's arrows; the week is then loaded.
struct ChangeSelectedWeek {
    int step = 0;
    bool operator==(const ChangeSelectedWeek &) const = default;
};

struct BookTimeslot {
    CalendarEvent event;
    bool operator==(const BookTimeslot &) const = default;
};

} // namespace public_calendar
