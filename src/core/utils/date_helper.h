#pragma once

#include <QDateTime>

namespace DateHelper {

// The ISO-8601 week (1 to 53) of the local calendar day of `time`: the week of that week's Thursday,
// week 1 being the one that holds 4 January.
int getIsoWeekNumber(const QDateTime &time);

// Monday 00:00 local time of the week that holds `now`.
QDateTime startOfCurrentWeek(const QDateTime &now = QDateTime::currentDateTime());

// The last millisecond before the next Monday 00:00 local time. Counted in calendar days, not as a
// fixed 7 x 24 h, so that a week with a clock change still ends at Sunday 23:59:59.999.
QDateTime endOfCurrentWeek(const QDateTime &now = QDateTime::currentDateTime());

} // namespace DateHelper
