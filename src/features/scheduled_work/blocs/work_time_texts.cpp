#include "features/scheduled_work/blocs/work_time_texts.h"

#include <cmath>

#include "core/utils/german_date.h"

namespace scheduled_work {

QString formatHours(double hours, bool signed_)
{
    const double rounded = std::round(hours * 10) / 10;
    const double absolute = std::abs(rounded);
    const qint64 tenths = qint64(std::llround(absolute * 10));
    QString text = QString::number(tenths / 10);
    if (tenths % 10 != 0)
        text += u',' + QString::number(tenths % 10);
    if (tenths != 0 && rounded < 0)
        text.prepend(QChar(0x2212));
    else if (tenths != 0 && signed_ && rounded > 0)
        text.prepend(u'+');
    return text + QStringLiteral(" h");
}

QString formatWorkDuration(std::chrono::milliseconds duration)
{
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
    const qint64 absolute = minutes < 0 ? -minutes : minutes;
    QString text = minutes < 0 ? QString(QChar(0x2212)) : QString();
    text += QString::number(absolute / 60) + u':' + QStringLiteral("%1").arg(absolute % 60, 2, 10, QChar(u'0'));
    return text + QStringLiteral(" h");
}

QString formatWorkDay(const QDate &day)
{
    return germanWeekdayShort(day.dayOfWeek()) + QStringLiteral(", ") +
           QStringLiteral("%1.%2.").arg(day.day(), 2, 10, QChar(u'0')).arg(day.month(), 2, 10, QChar(u'0'));
}

} // namespace scheduled_work
