#include "features/public_calendar/blocs/iso_week.h"

namespace public_calendar {

IsoWeek IsoWeek::of(const QDate &day)
{
    int year = 0;
    const int week = day.weekNumber(&year);
    return {year, week};
}

QDate IsoWeek::monday() const
{
    // Week 1 is the week that holds 4 January.
    const QDate fourthOfJanuary(year, 1, 4);
    return fourthOfJanuary.addDays(-(fourthOfJanuary.dayOfWeek() - 1) + 7 * (week - 1));
}

IsoWeek IsoWeek::stepped(int weeks) const
{
    return of(monday().addDays(7 * qint64(weeks)));
}

int IsoWeek::weeksAfter(const IsoWeek &earlier) const
{
    return int(earlier.monday().daysTo(monday()) / 7);
}

} // namespace public_calendar
