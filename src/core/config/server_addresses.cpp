#include "core/config/server_addresses.h"

#include <optional>

#include <QtGlobal>

namespace {

std::optional<QString> &apiBaseUrlOption()
{
    static std::optional<QString> value;
    return value;
}

std::optional<QString> &webFrontendUrlOption()
{
    static std::optional<QString> value;
    return value;
}

QString chosen(const std::optional<QString> &option, const char *variable, const QString &compiled)
{
    if (option && !option->isEmpty())
        return *option;
    const QString fromEnvironment = qEnvironmentVariable(variable);
    return fromEnvironment.isEmpty() ? compiled : fromEnvironment;
}

} // namespace

namespace serveraddresses {

QString apiBaseUrl()
{
    return chosen(apiBaseUrlOption(), "MORVANTIS_API_BASE_URL", compiledApiBaseUrl());
}

QString webFrontendUrl()
{
    return chosen(webFrontendUrlOption(), "MORVANTIS_WEB_FRONTEND_URL", compiledWebFrontendUrl());
}

QStringList takeOptions(const QStringList &arguments)
{
    const struct {
        QString name;
        std::optional<QString> &value;
    } options[] = {{QStringLiteral("--api-base-url"), apiBaseUrlOption()},
                   {QStringLiteral("--web-frontend-url"), webFrontendUrlOption()}};
    QStringList rest;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        bool taken = false;
        for (const auto &option : options) {
            if (argument == option.name && i + 1 < arguments.size()) {
                option.value = arguments.at(++i);
                taken = true;
            } else if (argument.startsWith(option.name + QLatin1Char('='))) {
                option.value = argument.mid(option.name.size() + 1);
                taken = true;
            }
            if (taken)
                break;
        }
        if (!taken)
            rest.append(argument);
    }
    return rest;
}

} // namespace serveraddresses
