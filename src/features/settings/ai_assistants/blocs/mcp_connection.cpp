#include "features/settings/ai_assistants/blocs/mcp_connection.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/json/wire.h"

namespace settings {

namespace {

using McpJson = nlohmann::ordered_json;

QString mcpText(const McpJson &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return {};
    if (found->is_string())
        return QString::fromStdString(found->get<std::string>());
    return QString::fromStdString(found->dump());
}

std::optional<QString> mcpOptionalText(const McpJson &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return std::nullopt;
    if (!found->is_string())
        throw std::runtime_error(std::string("key \"") + key + "\": not a text");
    return QString::fromStdString(found->get<std::string>());
}

const McpJson *mcpList(const McpJson &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || found->is_null())
        return nullptr;
    if (!found->is_array())
        throw std::runtime_error(std::string("key \"") + key + "\": not a list");
    return &*found;
}

std::optional<QDateTime> mcpDate(const McpJson &json, const char *key)
{
    const auto found = json.find(key);
    if (found == json.end() || !found->is_string())
        return std::nullopt;
    const QString text = QString::fromStdString(found->get<std::string>());
    const QDateTime time = wire::parseDateTime(text);
    if (!time.isValid())
        return std::nullopt;
    return time;
}

} // namespace

std::optional<QString> builtInMcpScopeLabel(const QString &scope)
{
    if (scope == QLatin1String("read"))
        return QStringLiteral("Daten lesen");
    if (scope == QLatin1String("write"))
        return QStringLiteral("Daten anlegen und ändern");
    if (scope == QLatin1String("billing"))
        return QStringLiteral("Rechnungen und Zahlungen");
    if (scope == QLatin1String("admin"))
        return QStringLiteral("Verwaltung (nur Administratoren)");
    return std::nullopt;
}

McpConnectionInfo McpConnectionInfo::fromJson(const McpJson &json)
{
    McpConnectionInfo info;
    info.mcpUrl = mcpText(json, "mcp_url");
    if (const McpJson *scopes = mcpList(json, "scopes")) {
        for (const McpJson &entry : *scopes) {
            if (!entry.is_object())
                continue;
            McpScope scope;
            scope.scope = mcpText(entry, "scope");
            const std::optional<QString> label = mcpOptionalText(entry, "label");
            mcpOptionalText(entry, "description");
            if (label && !label->trimmed().isEmpty())
                scope.label = *label;
            else
                scope.label = builtInMcpScopeLabel(scope.scope).value_or(scope.scope);
            info.scopes.append(scope);
        }
    }
    return info;
}

McpConnection McpConnection::fromJson(const McpJson &json)
{
    McpConnection connection;
    connection.connectionId = mcpText(json, "connection_id");
    connection.clientName = mcpText(json, "client_name").trimmed();
    if (connection.clientName.isEmpty())
        connection.clientName = QStringLiteral("KI-Assistent");
    connection.userEmail = mcpOptionalText(json, "user_email");
    connection.userName = mcpOptionalText(json, "user_name");
    if (const McpJson *scopes = mcpList(json, "scopes")) {
        for (const McpJson &scope : *scopes)
            connection.scopes.append(scope.is_string() ? QString::fromStdString(scope.get<std::string>())
                                                       : QString::fromStdString(scope.dump()));
    }
    connection.createdAt = mcpDate(json, "created_at");
    connection.lastUsedAt = mcpDate(json, "last_used_at");
    return connection;
}

QString formatAiAssistantDate(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}

void sortMcpConnections(QList<McpConnection> &connections)
{
    const QDateTime undated(QDate(0, 1, 1), QTime(0, 0));
    std::stable_sort(connections.begin(), connections.end(),
                     [&undated](const McpConnection &a, const McpConnection &b) {
                         return a.createdAt.value_or(undated) > b.createdAt.value_or(undated);
                     });
}

} // namespace settings
