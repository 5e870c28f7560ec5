#include "core/utils/csv_cells.h"

#include <QList>

#include "core/utils/german_date.h"

QVariant csvTextCell(const QString &text)
{
    static const QList<QChar> risky{u'=', u'+', u'-', u'@', u'\t', u'\r'};
    if (!text.isEmpty() && risky.contains(text.front()))
        return QString(u'\'' + text);
    return text;
}

QString csvDateCell(const QDateTime &time)
{
    return germanLocalDate(time);
}
