#include "core/json/wire_as_held.h"

#include "core/json/backend_instant.h"

namespace wire {

QDateTime parseDateTimeAsSent(const QString &text)
{
    if (const std::optional<QDateTime> instant = readBackendInstant(QStringView(text)))
        return *instant;
    const QDateTime time = readIsoDateTime(text);
    if (!time.isValid())
        return {};
    return time.timeSpec() == Qt::LocalTime ? time : time.toUTC();
}

QString formatDateTimeAsHeld(const QDateTime &time)
{
    static const QString pattern = QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz");
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(pattern);
    return time.toUTC().toString(pattern) + u'Z';
}

std::optional<QDateTime> backendInstantAsSent(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return readBackendInstant(value->get_ref<const std::string &>());
}

QDateTime requireDateTimeAsSent(const Json &object, std::string_view key)
{
    // The backend's own form is read from the JSON text itself, without a QString made for it first.
    if (const std::optional<QDateTime> instant = backendInstantAsSent(detail::findMember(object, key)))
        return *instant;
    const QString text = requireString(object, key);
    const QDateTime time = parseDateTimeAsSent(text);
    if (!time.isValid())
        throw ReadError("key \"" + std::string(key) + "\": not an ISO-8601 date: " + text.toStdString());
    return time;
}

} // namespace wire
