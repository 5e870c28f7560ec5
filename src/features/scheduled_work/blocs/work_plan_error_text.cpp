#include "features/scheduled_work/blocs/work_plan_error_text.h"

#include "api_repository/api_error.h"
#include "core/json/wire.h"

namespace scheduled_work {

QString workPlanErrorText(const std::exception &error, const QString &conflictText,
                          const std::function<std::optional<QString>(const ApiError &)> &serverText)
{
    if (dynamic_cast<const ConflictError *>(&error))
        return conflictText;
    if (dynamic_cast<const NotFoundError *>(&error))
        return QStringLiteral("Der Eintrag wurde nicht gefunden. Möglicherweise wurde er bereits gelöscht.");
    if (const auto *api = dynamic_cast<const ApiError *>(&error)) {
        if (std::optional<QString> text = serverText(*api))
            return *text;
    }
    return wire::what(error);
}

} // namespace scheduled_work
