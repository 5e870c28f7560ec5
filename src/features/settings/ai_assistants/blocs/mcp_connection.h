#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace settings {

// An access scope the backend's MCP server grants, with the text shown for it.
struct McpScope {
    QString scope;
    QString label;
};

// Where assistants connect, and the scopes they can be given.
struct McpConnectionInfo {
    QString mcpUrl;
    QList<McpScope> scopes;

    // Throws std::runtime_error naming the key for a "scopes" that is no list or a label or description
    // that is no text.
    static McpConnectionInfo fromJson(const nlohmann::ordered_json &json);
};

// One connected assistant.
struct McpConnection {
    QString connectionId;
    QString clientName; // never empty: "KI-Assistent" when the backend names none
    std::optional<QString> userEmail;
    std::optional<QString> userName;
    QStringList scopes;
    std::optional<QDateTime> createdAt; // local time
    std::optional<QDateTime> lastUsedAt;

    static McpConnection fromJson(const nlohmann::ordered_json &json);
};

// The built-in text of a scope key; none for a key the program does not know.
std::optional<QString> builtInMcpScopeLabel(const QString &scope);

// "05.03.2026 07:09": day, month, full year, hour and minute in local time.
QString formatAiAssistantDate(const QDateTime &time);

// Newest first; a connection without a creation time after every dated one.
void sortMcpConnections(QList<McpConnection> &connections);

} // namespace settings
