/*
 * Builds the path of one search page, encoding the search text so that an & inside it starts no
 * parameter.
 */
#include "api_repository/api_record_collection.h"

QString recordSearchPath(const QString &route, int offset, const QString &search, std::optional<int> take)
{
    QString path = route + QLatin1Char('?');
    if (take)
        path += QStringLiteral("take=") + QString::number(*take);
    return path + QStringLiteral("&skip=") + QString::number(offset) + QStringLiteral("&all=") +
           encodeQueryValue(search);
}
