#include "navigation/home/home_status.h"

#include <array>

namespace home {

QString homeStatusText(HomeStatus status)
{
    static const std::array<const char *, homeStatusCount> names{
        "dashboard",     "calendar",    "scheduledWork", "customers",     "jobs",
        "boughtDevices", "invoices",    "pos",           "inventory",     "maintenance",
        "settings",      "general",     "branches",      "workers",       "localSettings",
        "backups",       "devices",     "status",        "storagePlaces", "processes",
        "conditions",    "errors",      "loaners",       "offers",        "cashRegisterClients",
        "tokens",        "placeholder", "support"};
    return QStringLiteral("HomeStatus.") + QString::fromLatin1(names.at(static_cast<std::size_t>(status)));
}

} // namespace home
