#include "components/week_day_headings.h"

#include <algorithm>

#include <QFont>
#include <QFontMetricsF>

#include "core/utils/german_date.h"

namespace {

// The first of `forms` (a text a day) whose every text fits `width` in `font`, else the last.
QStringList fittingForm(const QList<QStringList> &forms, const QFont &font, qreal width)
{
    const QFontMetricsF metrics(font);
    for (const QStringList &form : forms) {
        if (std::all_of(form.cbegin(), form.cend(),
                        [&](const QString &text) { return metrics.horizontalAdvance(text) <= width; }))
            return form;
    }
    return forms.last();
}

} // namespace

QList<WeekDayHeading> weekDayHeadings(const QDate &monday, const QFont &weekdayFont, const QFont &dateFont, qreal width)
{
    QStringList names;
    QStringList shortNames;
    QStringList dates;
    QStringList shortDates;
    for (int day = 0; day < 7; ++day) {
        const QDate date = monday.addDays(day);
        names << germanWeekday(day + 1);
        shortNames << germanWeekdayShort(day + 1);
        dates << germanDate(date);
        shortDates << date.toString(QStringLiteral("dd.MM."));
    }
    names = fittingForm({names, shortNames}, weekdayFont, width);
    dates = fittingForm({dates, shortDates}, dateFont, width);
    QList<WeekDayHeading> headings;
    for (int day = 0; day < 7; ++day)
        headings << WeekDayHeading{names.at(day), dates.at(day)};
    return headings;
}
