#pragma once

#include <exception>
#include <functional>
#include <optional>

#include <QString>

class ApiError;

namespace scheduled_work {

// How the work plan's holders word a failed request, so that a missing entry reads alike in every
// dialog: a clash in the holder's own words (`conflictText`), then the missing entry, then what
// `serverText` makes of the server's answer, else the error's own text.
QString workPlanErrorText(const std::exception &error, const QString &conflictText,
                          const std::function<std::optional<QString>(const ApiError &)> &serverText);

} // namespace scheduled_work
