#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

// A day as the pages show it, "dd.MM.yyyy"; an invalid day or time gives an empty text.
QString germanDate(const QDate &day);
// The day of `time` in its own time zone: a picked time is shown as picked.
QString germanDate(const QDateTime &time);
// The day of `time` in local time: a time from the backend (UTC) is shown on the shop's calendar day.
QString germanLocalDate(const QDateTime &time);

// A clock time as the pages show it, "09:05"; an invalid time gives an empty text.
QString germanClock(const QTime &time);
// The clock time of `time` in local time.
QString germanLocalClock(const QDateTime &time);

// "Montag" to "Sonntag" for the weekday 1 to 7 of QDate::dayOfWeek; an empty text outside.
QString germanWeekday(int dayOfWeek);
// "Mo" to "So"; an empty text outside 1 to 7.
QString germanWeekdayShort(int dayOfWeek);
// "Januar" to "Dezember" for the month 1 to 12; an empty text outside.
QString germanMonth(int month);
