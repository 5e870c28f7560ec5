#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/bloc/bloc_base.h"
#include "features/settings/ai_assistants/blocs/mcp_connection.h"

namespace settings {

class McpConnectionRepository;

enum class AiAssistantsStatus { initial, loading, loaded, disconnected, error };

struct AiAssistantsState {
    AiAssistantsStatus status = AiAssistantsStatus::initial;
    std::optional<McpConnectionInfo> info{}; // set by each successful load
    QList<McpConnection> connections{};
    std::optional<QString> disconnectedName{};
    std::optional<QString> message{};

    // No value equality: every state the holder emits reaches the page, so that a repeated failure
    // is shown again.
    bool operator==(const AiAssistantsState &) const { return false; }
};

// The AI assistants page, driven by direct calls. Calls are not queued: the last emitted state wins.
class AiAssistantsBloc : public Bloc<AiAssistantsState> {
    Q_OBJECT

public:
    explicit AiAssistantsBloc(std::shared_ptr<McpConnectionRepository> repository, QObject *parent = nullptr);

    void load();
    void disconnect(const McpConnection &connection);

    // The backend's text for its own errors, the error's text otherwise.
    static QString errorMessage(const std::exception &error);

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onDisconnect(McpConnection connection);

    std::shared_ptr<McpConnectionRepository> m_repository;
};

} // namespace settings
