#pragma once

#include <memory>

#include <QCoro/QCoroTask>
#include <QList>

#include "features/settings/ai_assistants/blocs/mcp_connection.h"

class ExpressApiRepository;

namespace settings {

// The backend's MCP server and the assistants connected to it. Failures are thrown: the client's
// ApiError classes unchanged, std::runtime_error for an answer that cannot be read.
class McpConnectionRepository {
public:
    explicit McpConnectionRepository(std::shared_ptr<ExpressApiRepository> api);
    virtual ~McpConnectionRepository();

    virtual QCoro::Task<McpConnectionInfo> getInfo();
    // In the backend's order.
    virtual QCoro::Task<QList<McpConnection>> getConnections();
    virtual QCoro::Task<void> deleteConnection(QString connectionId);

    // "/mcp-connections/" and the id as one encoded path segment.
    static QString connectionPath(const QString &connectionId);

private:
    std::shared_ptr<ExpressApiRepository> m_api;
};

} // namespace settings
