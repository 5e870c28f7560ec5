#include "core/utils/german_date.h"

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
