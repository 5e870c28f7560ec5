#pragma once

#include <QDate>
#include <QList>
#include <QString>

class QFont;

// A day's heading in a painted week: its weekday and its date.
struct WeekDayHeading {
    QString weekday;
    QString date;
    bool operator==(const WeekDayHeading &) const = default;
};

// The headings of the seven days from `monday`, each `width` wide: written out ("Donnerstag",
// "23.10.2025") where every day's fits in its font, else all alike shortened ("Do", "23.10."), never
// cut off in the middle of a word.
QList<WeekDayHeading> weekDayHeadings(const QDate &monday, const QFont &weekdayFont, const QFont &dateFont,
                                      qreal width);
