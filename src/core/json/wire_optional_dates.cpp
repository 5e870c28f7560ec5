#include "core/json/wire_optional_dates.h"

namespace wire {

std::optional<QDateTime> optionalDateTimeAsSent(const Json &object, std::string_view key)
{
    const Json *value = detail::findMember(object, key);
    if (!value)
        return std::nullopt;
    if (const std::optional<QDateTime> instant = backendInstantAsSent(value))
        return instant;
    return requireDateTimeAsSent(object, key);
}

Json dateTimeAsHeldOrNull(const std::optional<QDateTime> &time)
{
    if (!time || !time->isValid())
        return nullptr;
    return toStd(formatDateTimeAsHeld(*time));
}

QString formatLocalDateTime(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
}

} // namespace wire
