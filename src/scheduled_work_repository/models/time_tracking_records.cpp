/*
 * Derives lengths, covered days and changed copies from recorded times and absences. Day questions
 * convert to local time first, and the weekday count builds on the last day, which in turn depends
 * on the all-day test.
 */
#include "scheduled_work_repository/models/time_tracking_records.h"

#include "core/bloc/replace_if_given.h"
#include "scheduled_work_repository/entities/time_tracking_entities.h"
#include "user_repository/entities/user_entity.h"

Pause Pause::fromEntity(const PauseEntity &entity)
{
    return Pause(entity);
}

PauseEntity Pause::toEntity() const
{
    return PauseEntity(*this);
}

std::optional<std::chrono::milliseconds> TrackedTime::duration() const
{
    if (!endTime)
        return std::nullopt;
    return std::chrono::milliseconds(startTime.msecsTo(*endTime));
}

std::optional<std::chrono::milliseconds> TrackedTime::workedDuration() const
{
    if (!endTime)
        return std::nullopt;
    if (workedMinutes)
        return std::chrono::minutes(*workedMinutes);
    // duration() has a value here, as the end was checked above. With 510 minutes, 30 of pause and
    // 15 deducted, 465 remain; a negative result is not clamped.
    return *duration() - std::chrono::minutes(pauseMinutes + deductedBreakMinutes);
}

TrackedTime TrackedTime::copyWith(std::optional<QDateTime> newStart, std::optional<QDateTime> newEnd,
                                  std::optional<QList<Pause>> newPauses) const
{
    TrackedTime copy = *this;
    replaceIfGiven(copy.startTime, newStart);
    replaceIfGiven(copy.endTime, newEnd);
    replaceIfGiven(copy.pauses, newPauses);
    return copy;
}

bool Vacation::isAllDay() const
{
    const QDateTime start = startTime.toLocalTime();
    const QDateTime end = endTime.toLocalTime();
    return start.time().hour() == 0 && start.time().minute() == 0 && end.time().hour() == 0 && end.time().minute() == 0;
}

QDate Vacation::lastDay() const
{
    const QDate endDay = endTime.toLocalTime().date();
    return isAllDay() ? endDay.addDays(-1) : endDay;
}

int Vacation::weekdayCount() const
{
    int count = 0;
    const QDate last = lastDay();
    // Friday 00:00 to Tuesday 00:00 covers Friday to Monday and counts 2. The validity check stops
    // an invalid start from looping forever, and an end before the start gives 0.
    for (QDate day = startTime.toLocalTime().date(); day.isValid() && day <= last; day = day.addDays(1)) {
        if (day.dayOfWeek() <= 5)
            ++count;
    }
    return count;
}
