#include "core/json/wire_dates.h"

#include <QTimeZone>

namespace wire {

QDateTime parseDateTimeAsSent(const QString &text) {
    QDateTime time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text, Qt::ISODate);
    if (!time.isValid())
        return {};
    if (time.timeSpec() == Qt::LocalTime)
        return time;
    return time.toUTC();
}

QDateTime requireDateTimeAsSent(const Json &object, std::string_view key) {
    const QString text = requireString(object, key);
    const QDateTime time = parseDateTimeAsSent(text);
    if (!time.isValid())
        throw ReadError("key \"" + std::string(key) + "\": not an ISO-8601 date: " + text.toStdString());
    return time;
}

std::optional<QDateTime> optionalDateTimeAsSent(const Json &object, std::string_view key) {
    if (!optionalString(object, key))
        return std::nullopt;
    return requireDateTimeAsSent(object, key);
}

QString formatDateTimeAsHeld(const QDateTime &time) {
    static const QString format = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    if (time.timeSpec() == Qt::UTC)
        return time.toString(format) + u'Z';
    return time.toLocalTime().toString(format);
}

Json dateTimeAsHeldOrNull(const std::optional<QDateTime> &time) {
    if (!time || !time->isValid())
        return nullptr;
    return toStd(formatDateTimeAsHeld(*time));
}

QString formatLocalDateTime(const QDateTime &time) {
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace wire
