/*
 * Loads the AI assistants' connection info and the list of connections, and removes single
 * connections. Each public call starts a coroutine that first emits a loading state and then one
 * with the result or the error. New states are made from a copy of the current one, so what was
 * loaded before stays in place while a request runs or after it fails.
 */
#include "features/settings/ai_assistants/blocs/ai_assistants_bloc.h"

#include "api_repository/api_error.h"
#include "core/utils/shown_error.h"
#include "features/settings/ai_assistants/blocs/mcp_connection_repository.h"

namespace settings {

AiAssistantsBloc::AiAssistantsBloc(std::shared_ptr<McpConnectionRepository> repository, QObject *parent)
    : Bloc<AiAssistantsState>(QStringLiteral("AiAssistantsBloc"), {}, parent)
    , m_repository(std::move(repository))
{
}

// The result can be empty, so callers check it before using it as a message.
QString AiAssistantsBloc::errorMessage(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const ApiError *>(&error))
        return api->errors();
    return shownErrorText(error);
}

void AiAssistantsBloc::load()
{
    run(onLoad(), QStringLiteral("load"));
}

void AiAssistantsBloc::disconnect(const McpConnection &connection)
{
    run(onDisconnect(connection), QStringLiteral("disconnect"));
}

QCoro::Task<void> AiAssistantsBloc::onLoad()
{
    AiAssistantsState loading = state();
    loading.status = AiAssistantsStatus::loading;
    loading.disconnectedName.reset();
    loading.message.reset();
    emitState(loading);
    // Both requests run at once; each is awaited, whichever fails.
    QCoro::Task<McpConnectionInfo> infoTask = m_repository->getInfo();
    // Created before the first wait below, so that the two requests overlap instead of following
    // each other.
    QCoro::Task<QList<McpConnection>> connectionsTask = m_repository->getConnections();
    std::optional<McpConnectionInfo> info;
    std::optional<QList<McpConnection>> connections;
    std::optional<QString> failure;
    try {
        info = co_await guard(std::move(infoTask));
    } catch (const std::exception &error) {
        failure = errorMessage(error);
    }
    try {
        connections = co_await guard(std::move(connectionsTask));
    } catch (const std::exception &error) {
        // If both fail, the message of the info request wins, as it is awaited first.
        if (!failure)
            failure = errorMessage(error);
    }
    // Read anew after the waits. On a failure the earlier info and connections remain in it; only
    // if both requests succeed are they replaced, so the two never come from different loads here.
    AiAssistantsState next = state();
    next.disconnectedName.reset();
    next.message.reset();
    if (failure) {
        next.status = AiAssistantsStatus::error;
        // An empty text is no message: the page then shows its general one.
        if (!failure->isEmpty())
            next.message = failure;
    } else {
        sortMcpConnections(*connections);
        next.status = AiAssistantsStatus::loaded;
        next.info = std::move(info);
        next.connections = std::move(*connections);
    }
    emitState(next);
}

// Takes the connection by value, since a reference could dangle while the coroutine waits.
QCoro::Task<void> AiAssistantsBloc::onDisconnect(McpConnection connection)
{
    AiAssistantsState loading = state();
    loading.status = AiAssistantsStatus::loading;
    loading.disconnectedName.reset();
    loading.message.reset();
    emitState(loading);
    // C++ does not allow co_await inside a catch block, so the handler only sets this flag and the
    // reload follows after it.
    bool gone = false;
    try {
        co_await guard(m_repository->deleteConnection(connection.connectionId));
        // The list is fetched again rather than shortened here, so it shows what the backend holds
        // after the deletion.
        QList<McpConnection> connections = co_await guard(m_repository->getConnections());
        sortMcpConnections(connections);
        AiAssistantsState next = state();
        next.status = AiAssistantsStatus::disconnected;
        next.connections = std::move(connections);
        next.disconnectedName = connection.clientName;
        next.message.reset();
        emitState(next);
    } catch (const NotFoundError &) {
        gone = true;
    } catch (const std::exception &error) {
        AiAssistantsState next = state();
        next.status = AiAssistantsStatus::error;
        next.disconnectedName.reset();
        if (const QString text = errorMessage(error); !text.isEmpty())
            next.message = text;
        emitState(next);
    }
    // The backend no longer knows the connection: show what it holds now, without a notice.
    if (gone)
        co_await onLoad();
}

} // namespace settings
