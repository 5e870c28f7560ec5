#include "features/settings/ai_assistants/blocs/mcp_connection_repository.h"

#include <nlohmann/json.hpp>

#include "api_repository/express_api_repository.h"
#include "api_repository/record_parsing.h"

namespace settings {

McpConnectionRepository::McpConnectionRepository(std::shared_ptr<ExpressApiRepository> api)
    : m_api(std::move(api))
{
}

McpConnectionRepository::~McpConnectionRepository() = default;

QString McpConnectionRepository::connectionPath(const QString &connectionId)
{
    return QStringLiteral("/mcp-connections/") + encodeQueryValue(connectionId);
}

QCoro::Task<McpConnectionInfo> McpConnectionRepository::getInfo()
{
    const nlohmann::ordered_json answer =
        co_await m_api->authenticatedApiRequestSingle(RequestType::get, QStringLiteral("/mcp-connections/info"));
    co_return McpConnectionInfo::fromJson(answer);
}

QCoro::Task<QList<McpConnection>> McpConnectionRepository::getConnections()
{
    const ListResponse answer = co_await m_api->authenticatedApiRequestList(QStringLiteral("/mcp-connections"));
    QList<McpConnection> connections;
    for (const nlohmann::ordered_json &entity : answer.entities)
        connections.append(McpConnection::fromJson(entity));
    co_return connections;
}

QCoro::Task<void> McpConnectionRepository::deleteConnection(QString connectionId)
{
    const QString path = connectionPath(connectionId);
    co_await m_api->authenticatedApiRequestSingle(RequestType::delete_, path);
}

} // namespace settings
