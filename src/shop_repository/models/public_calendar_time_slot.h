#pragma once

#include <QDateTime>
#include <QString>

// One bookable weekly period of a branch for the public booking calendar. Only the time of day of
// start and end counts; the calendar settings hold them on 1 January 2000.
struct PublicCalendarTimeSlot {
    QString publicCalendarTimeSlotId; // empty until the backend stored the slot
    int branchNumber = 0;
    int weekday = 0; // 0 Monday to 6 Sunday
    QDateTime startTime;
    QDateTime endTime;
    int durationMinutes = 0; // of one bookable appointment

    bool operator==(const PublicCalendarTimeSlot &) const = default;
};
