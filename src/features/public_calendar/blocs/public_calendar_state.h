#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "features/public_calendar/blocs/iso_week.h"
#include "shop_repository/models/public_calendar_time_slot.h"

namespace public_calendar {

// `saved`: a booking went through; the page shows only its confirmation from then on.
enum class PublicCalendarStatus { loading, loaded, saved, error };

// The slots of one weekday of the shown week, earliest first.
struct PublicCalendarDay {
    int weekday = 0; // 0 Monday to 6 Sunday
    QList<PublicCalendarTimeSlot> slots;
    bool operator==(const PublicCalendarDay &) const = default;
};

struct PublicCalendarState {
    PublicCalendarStatus status = PublicCalendarStatus::loading;
    int branch = 10;
    std::optional<QString> job;
    std::optional<QString> plz;
    IsoWeek selectedWeek;
    int selectedWeekday = 0;
    // In the order in which the weekdays first occur among the slots sorted by start.
    QList<PublicCalendarDay> timeslots;
    std::optional<QString> message;
    // True while a booking waits for the backend; its dialog stays open until it is false again.
    bool booking = false;

    bool operator==(const PublicCalendarState &) const = default;

    // The slots of `weekday`; empty when the week has none that day.
    QList<PublicCalendarTimeSlot> slotsOf(int weekday) const;
};

// Sorts the slots by start and groups them by weekday in the order the weekdays first occur.
QList<PublicCalendarDay> groupPublicCalendarSlots(QList<PublicCalendarTimeSlot> slots);

} // namespace public_calendar
