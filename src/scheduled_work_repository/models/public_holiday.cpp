/*
 * Builds lists of German public holidays from two sources: dates written out for two years, and
 * rules that work out a given year. The written-out lists are function-local statics handed out by
 * reference, while the rule-based list is computed anew on each call and returned by value. On the
 * rule path Easter comes first, because the movable feasts are day offsets from it. Names and
 * nationwide flags are repeated in both sources, so a change to a holiday has to be made in each
 * of them.
 */
#include "scheduled_work_repository/models/public_holiday.h"

namespace {

// The name must be UTF-8: entries such as "Heilige Drei Könige" hold letters outside ASCII.
PublicHoliday holidayOn(int year, int month, int day, const char *name, bool nationwide)
{
    return PublicHoliday{QDateTime(QDate(year, month, day), QTime(0, 0)), QString::fromUtf8(name), nationwide};
}

} // namespace

// Works in whole numbers only, and every division drops its remainder on purpose. For 2026: a=12,
// h=12, l=2, m=0, the sum is 128, so month 4 and day 5.
QDate easterSunday(int year)
{
    // Anonymous Gregorian algorithm (Meeus/Jones/Butcher).
    const int a = year % 19;
    const int b = year / 100;
    const int c = year % 100;
    const int d = b / 4;
    const int e = b % 4;
    const int f = (b + 8) / 25;
    const int g = (b - f + 1) / 3;
    // Days from 21 March to the Easter full moon: 12 for 2026, which is 2 April.
    const int h = (19 * a + b - d - g + 15) % 30;
    const int i = c / 4;
    const int k = c % 4;
    // Days from the day after that full moon to the next Sunday. The 32 covers the largest h (29)
    // plus the largest k (3), so the remainder cannot turn negative.
    const int l = (32 + 2 * e + 2 * i - h - k) % 7;
    // Is 1 in the rare years that must move back a week: 1981 has h=29 and l=6, and m=1 turns 26
    // April into 19 April.
    const int m = (a + 11 * h + 22 * l) / 451;
    const int month = (h + l - 7 * m + 114) / 31;
    const int day = (h + l - 7 * m + 114) % 31 + 1;
    return QDate(year, month, day);
}

QList<PublicHoliday> germanPublicHolidaysOfYear(int year)
{
    const QDate easter = easterSunday(year);
    // Steps in calendar days and adds midnight afterwards, so the clock change in spring shifts
    // nothing. With Easter on 5 April 2026, 39 days give 14 May.
    const auto fromEaster = [&](int days, const char *name, bool nationwide) {
        return PublicHoliday{QDateTime(easter.addDays(days), QTime(0, 0)), QString::fromUtf8(name), nationwide};
    };
    // The Wednesday strictly before 23 November: 16 to 22 November.
    const QDate november23(year, 11, 23);
    // Monday is 1 and Wednesday 3; the +7 keeps Monday and Tuesday from giving a negative
    // remainder. In 2026 the 23rd is a Monday, so back is 5 and the result 18 November.
    const int back = (november23.dayOfWeek() - 3 + 7) % 7;
    const QDate repentance = november23.addDays(back == 0 ? -7 : -back);
    // The order is fixed and not sorted by date: with Easter on 23 March, as in 2008, Christi
    // Himmelfahrt falls on 1 May too.
    return {
        holidayOn(year, 1, 1, "Neujahr", true),
        holidayOn(year, 1, 6, "Heilige Drei Könige", false),
        holidayOn(year, 3, 8, "Internationaler Frauentag", false),
        fromEaster(-2, "Karfreitag", true),
        fromEaster(0, "Ostersonntag", false),
        fromEaster(1, "Ostermontag", true),
        holidayOn(year, 5, 1, "Tag der Arbeit", true),
        fromEaster(39, "Christi Himmelfahrt", true),
        fromEaster(49, "Pfingstsonntag", false),
        fromEaster(50, "Pfingstmontag", true),
        fromEaster(60, "Fronleichnam", false),
        holidayOn(year, 8, 15, "Mariä Himmelfahrt", false),
        holidayOn(year, 9, 20, "Weltkindertag", false),
        holidayOn(year, 10, 3, "Tag der Deutschen Einheit", true),
        holidayOn(year, 10, 31, "Reformationstag", false),
        holidayOn(year, 11, 1, "Allerheiligen", false),
        PublicHoliday{QDateTime(repentance, QTime(0, 0)), QStringLiteral("Buß- und Bettag"), false},
        holidayOn(year, 12, 25, "1. Weihnachtstag", true),
        holidayOn(year, 12, 26, "2. Weihnachtstag", true),
    };
}

const QList<PublicHoliday> &germanPublicHolidays2026()
{
    static const QList<PublicHoliday> list{
        holidayOn(2026, 1, 1, "Neujahr", true),
        holidayOn(2026, 1, 6, "Heilige Drei Könige", false),
        holidayOn(2026, 3, 8, "Internationaler Frauentag", false),
        holidayOn(2026, 4, 3, "Karfreitag", true),
        holidayOn(2026, 4, 5, "Ostersonntag", false),
        holidayOn(2026, 4, 6, "Ostermontag", true),
        holidayOn(2026, 5, 1, "Tag der Arbeit", true),
        holidayOn(2026, 5, 14, "Christi Himmelfahrt", true),
        holidayOn(2026, 5, 24, "Pfingstsonntag", false),
        holidayOn(2026, 5, 25, "Pfingstmontag", true),
        holidayOn(2026, 6, 4, "Fronleichnam", false),
        holidayOn(2026, 8, 15, "Mariä Himmelfahrt", false),
        holidayOn(2026, 9, 20, "Weltkindertag", false),
        holidayOn(2026, 10, 3, "Tag der Deutschen Einheit", true),
        holidayOn(2026, 10, 31, "Reformationstag", false),
        holidayOn(2026, 11, 1, "Allerheiligen", false),
        holidayOn(2026, 11, 18, "Buß- und Bettag", false),
        holidayOn(2026, 12, 25, "1. Weihnachtstag", true),
        holidayOn(2026, 12, 26, "2. Weihnachtstag", true),
    };
    return list;
}

const QList<PublicHoliday> &germanPublicHolidays2027()
{
    static const QList<PublicHoliday> list{
        holidayOn(2027, 1, 1, "Neujahr", true),
        holidayOn(2027, 1, 6, "Heilige Drei Könige", false),
        holidayOn(2027, 3, 8, "Internationaler Frauentag", false),
        holidayOn(2027, 3, 26, "Karfreitag", true),
        holidayOn(2027, 3, 28, "Ostersonntag", false),
        holidayOn(2027, 3, 29, "Ostermontag", true),
        holidayOn(2027, 5, 1, "Tag der Arbeit", true),
        holidayOn(2027, 5, 6, "Christi Himmelfahrt", true),
        holidayOn(2027, 5, 16, "Pfingstsonntag", false),
        holidayOn(2027, 5, 17, "Pfingstmontag", true),
        holidayOn(2027, 5, 27, "Fronleichnam", false),
        holidayOn(2027, 8, 15, "Mariä Himmelfahrt", false),
        holidayOn(2027, 9, 20, "Weltkindertag", false),
        holidayOn(2027, 10, 3, "Tag der Deutschen Einheit", true),
        holidayOn(2027, 10, 31, "Reformationstag", false),
        holidayOn(2027, 11, 1, "Allerheiligen", false),
        holidayOn(2027, 11, 17, "Buß- und Bettag", false),
        holidayOn(2027, 12, 25, "1. Weihnachtstag", true),
        holidayOn(2027, 12, 26, "2. Weihnachtstag", true),
    };
    return list;
}

const QList<PublicHoliday> &germanPublicHolidays()
{
    // Calling the two functions builds their tables first if needed, and 2026 before 2027 keeps
    // the dates ascending.
    static const QList<PublicHoliday> list = germanPublicHolidays2026() + germanPublicHolidays2027();
    return list;
}
