#include "core/utils/date_helper.h"

namespace DateHelper {

int getIsoWeekNumber(const QDateTime &time)
{
    // Calendar days rather than 24-hour steps: the days between the Monday of 4 January and a
    // summer-time Thursday are an hour short of whole days.
    const QDate day = time.toLocalTime().date();
    const QDate thursday = day.addDays(4 - day.dayOfWeek());
    const QDate fourthOfJanuary(thursday.year(), 1, 4);
    const QDate firstMonday = fourthOfJanuary.addDays(-(fourthOfJanuary.dayOfWeek() - 1));
    return static_cast<int>(firstMonday.daysTo(thursday) / 7 + 1);
}

QDateTime startOfCurrentWeek(const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    return today.addDays(-(today.dayOfWeek() - 1)).startOfDay();
}

QDateTime endOfCurrentWeek(const QDateTime &now)
{
    return startOfCurrentWeek(now).addDays(7).addMSecs(-1);
}

} // namespace DateHelper
