#pragma once

#include <compare>

#include <QDate>

namespace public_calendar {

// An ISO-8601 week with its own year, so that stepping on from the last week of a year lands in week 1
// of the next one (2026 has 53 weeks: 2026-W53 is followed by 2027-W01).
struct IsoWeek {
    int year = 0;
    int week = 0;

    // The week that holds `day`; around New Year its ISO year can differ from the calendar year.
    static IsoWeek of(const QDate &day);

    QDate monday() const;
    // `weeks` weeks later (earlier when negative).
    IsoWeek stepped(int weeks) const;
    // Whole weeks from `earlier` to this week; negative when this week lies before it.
    int weeksAfter(const IsoWeek &earlier) const;

    auto operator<=>(const IsoWeek &) const = default;
    bool operator==(const IsoWeek &) const = default;
};

} // namespace public_calendar
