#include "core/utils/german_date.h"

namespace {

const QString germanDateFormat = QStringLiteral("dd.MM.yyyy");

} // namespace

QString germanDate(const QDate &day)
{
    return day.toString(germanDateFormat);
}

QString germanDate(const QDateTime &time)
{
    return time.toString(germanDateFormat);
}

QString germanLocalDate(const QDateTime &time)
{
    return time.toLocalTime().toString(germanDateFormat);
}
