/*
 * Turns Qt dates, times and weekday or month numbers into German display text from fixed patterns
 * and name lists, independent of the system locale. The QDateTime variants reduce their input to a
 * day or clock time and delegate, so each pattern stands in one place.
 */
#include "core/utils/german_date.h"

#include <QStringList>

QString germanDate(const QDate &day)
{
    return day.toString(QStringLiteral("dd.MM.yyyy"));
}

QString germanDate(const QDateTime &time)
{
    return germanDate(time.date());
}

QString germanLocalDate(const QDateTime &time)
{
    // Convert before taking the day: at UTC+1, 23:30 UTC on 1 March belongs to 02.03.
    return germanDate(time.toLocalTime().date());
}

QString germanClock(const QTime &time)
{
    return time.toString(QStringLiteral("HH:mm"));
}

QString germanLocalClock(const QDateTime &time)
{
    return germanClock(time.toLocalTime().time());
}

QString germanWeekday(int dayOfWeek)
{
    // Monday must stay first, because the position in the list is the weekday minus one.
    static const QStringList names{QStringLiteral("Montag"),     QStringLiteral("Dienstag"), QStringLiteral("Mittwoch"),
                                   QStringLiteral("Donnerstag"), QStringLiteral("Freitag"),  QStringLiteral("Samstag"),
                                   QStringLiteral("Sonntag")};
    // value() checks the range, unlike at(): 7 reads index 6, "Sonntag", while 0 reads index -1
    // and gives an empty text.
    return names.value(dayOfWeek - 1);
}

QString germanWeekdayShort(int dayOfWeek)
{
    static const QStringList names{QStringLiteral("Mo"), QStringLiteral("Di"), QStringLiteral("Mi"),
                                   QStringLiteral("Do"), QStringLiteral("Fr"), QStringLiteral("Sa"),
                                   QStringLiteral("So")};
    return names.value(dayOfWeek - 1);
}

QString germanMonth(int month)
{
    static const QStringList names{QStringLiteral("Januar"),  QStringLiteral("Februar"),  QStringLiteral("März"),
                                   QStringLiteral("April"),   QStringLiteral("Mai"),      QStringLiteral("Juni"),
                                   QStringLiteral("Juli"),    QStringLiteral("August"),   QStringLiteral("September"),
                                   QStringLiteral("Oktober"), QStringLiteral("November"), QStringLiteral("Dezember")};
    // 12 reads index 11, "Dezember"; 13 falls past the end.
    return names.value(month - 1);
}
