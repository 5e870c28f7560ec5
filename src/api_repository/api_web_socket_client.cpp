#include "api_repository/api_web_socket_client.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include <QElapsedTimer>
#include <QTimer>
#include <QWebSocket>

#include "api_repository/api_error.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/url_redaction.h"
#include "core/json/json_depth.h"
#include "core/logging/logger.h"
#include "core/storage/app_storage.h"

namespace {

using Json = nlohmann::ordered_json;

std::chrono::milliseconds s_initialDelay{1000};
std::chrono::milliseconds s_maximumDelay{30000};

// The stored access token when it is still good, else a renewed one. After the backend refused
// `refused`, the token someone else has renewed it to meanwhile, or the renewal in flight.
QCoro::Task<QString> socketToken(std::shared_ptr<ExpressApiRepository> api, std::optional<QString> refused)
{
    if (!refused) {
        const std::optional<QString> stored = co_await AppStorage().read(AppStorage::accessTokenKey);
        if (stored && !stored->isEmpty() && !ExpressApiRepository::isTokenExpired(*stored))
            co_return *stored;
        refused = stored.value_or(QString());
    }
    QString renewed = co_await api->renewedAccessToken(*refused);
    co_return renewed;
}

} // namespace

ReconnectBackoff::ReconnectBackoff(std::chrono::milliseconds initial, std::chrono::milliseconds maximum)
    : m_initial(initial)
    , m_maximum(maximum)
    , m_current(initial)
{
}

std::chrono::milliseconds ReconnectBackoff::next()
{
    const std::chrono::milliseconds delay = m_current;
    m_current = std::min(m_current * 2, m_maximum);
    return delay;
}

void ReconnectBackoff::reset()
{
    m_current = m_initial;
}

ApiWebSocketClient::ApiWebSocketClient(std::shared_ptr<ExpressApiRepository> api, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_backoff(s_initialDelay, s_maximumDelay)
{
}

ApiWebSocketClient::~ApiWebSocketClient()
{
    *m_alive = false;
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

void ApiWebSocketClient::setReconnectDelays(std::chrono::milliseconds initial, std::chrono::milliseconds maximum)
{
    s_initialDelay = initial;
    s_maximumDelay = maximum;
}

QUrl ApiWebSocketClient::webSocketUrl(const QString &baseUrl, const QString &token)
{
    QUrl url(baseUrl);
    url.setScheme(url.scheme() == QStringLiteral("https") ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setQuery(QStringLiteral("token=") + QString::fromLatin1(QUrl::toPercentEncoding(token)), QUrl::StrictMode);
    return url;
}

QCoro::Task<void> ApiWebSocketClient::connect()
{
    const std::shared_ptr<bool> alive = m_alive;
    const QString token = co_await socketToken(m_api, std::nullopt);
    if (!*alive || m_disposed)
        co_return;
    openSocket(token);
}

QCoro::Task<void> ApiWebSocketClient::reconnect(bool renewToken)
{
    const std::shared_ptr<bool> alive = m_alive;
    const std::shared_ptr<ExpressApiRepository> api = m_api;
    const std::optional<QString> refused = renewToken ? std::optional<QString>(m_token) : std::nullopt;
    QString token;
    QString failure;
    bool sessionEnded = false;
    try {
        token = co_await socketToken(api, refused);
    } catch (const UnauthorizedError &error) {
        sessionEnded = true;
        failure = QString::fromUtf8(error.what());
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        if (failure.isEmpty())
            failure = QStringLiteral("unknown error");
    }
    if (!*alive || m_disposed)
        co_return;
    if (sessionEnded) {
        // Without a session every attempt would fail and end the session once more.
        logger().warning(QStringLiteral("WebSocket not reconnected, the session has ended: ") + failure);
        co_return;
    }
    if (!failure.isEmpty()) {
        logger().warning(QStringLiteral("WebSocket reconnect failed: ") + failure);
        scheduleReconnect(renewToken);
        co_return;
    }
    openSocket(token);
}

void ApiWebSocketClient::openSocket(const QString &token)
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
    }
    m_token = token;
    m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    QObject::connect(m_socket, &QWebSocket::connected, this, &ApiWebSocketClient::onConnected);
    QObject::connect(m_socket, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        // Also reached when the connection could not be made at all.
        if (state == QAbstractSocket::UnconnectedState)
            onDisconnected();
    });
    QObject::connect(m_socket, &QWebSocket::textMessageReceived, this, &ApiWebSocketClient::onTextMessage);
    QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, this, [](const QByteArray &) {
        logger().warning(QStringLiteral("Dropped a WebSocket frame that is not text"));
    });
    const QUrl url = webSocketUrl(m_api->baseUrl(), token);
    logger().info(QStringLiteral("Connecting to WebSocket ") + redactUrl(url));
    m_socket->open(url);
}

void ApiWebSocketClient::onConnected()
{
    m_backoff.reset();
    if (!m_topics.isEmpty())
        sendFrame("subscribe", m_topics);
    if (std::exchange(m_everConnected, true))
        Q_EMIT reconnected();
}

void ApiWebSocketClient::onDisconnected()
{
    if (m_disposed) {
        Q_EMIT finished();
        return;
    }
    const int code = m_socket->closeCode();
    logger().info(QStringLiteral("WebSocket closed with code ") + QString::number(code));
    scheduleReconnect(code == QWebSocketProtocol::CloseCodePolicyViolated);
}

void ApiWebSocketClient::scheduleReconnect(bool renewToken)
{
    const std::chrono::milliseconds delay = m_backoff.next();
    logger().info(QStringLiteral("Reconnecting WebSocket in ") + QString::number(delay.count()) +
                  QStringLiteral(" ms"));
    QTimer::singleShot(delay, this, [this, renewToken] { reconnect(renewToken); });
}

void ApiWebSocketClient::onTextMessage(const QString &text)
{
    // The socket reports every frame it has buffered in one go; parsing and handling them there would
    // keep the UI thread from painting and from its input until the whole burst is through.
    m_received.append(text);
    if (!std::exchange(m_handingOn, true))
        QTimer::singleShot(0, this, &ApiWebSocketClient::handOnReceived);
}

void ApiWebSocketClient::handOnReceived()
{
    constexpr qint64 budgetMs = 4;
    const std::shared_ptr<bool> alive = m_alive;
    QElapsedTimer spent;
    spent.start();
    while (!m_received.isEmpty() && !m_disposed) {
        handOn(m_received.takeFirst());
        // The handler may have closed or even deleted this client.
        if (!*alive)
            return;
        if (spent.elapsed() >= budgetMs)
            break;
    }
    if (m_received.isEmpty() || m_disposed) {
        m_received.clear();
        m_handingOn = false;
        return;
    }
    // Posted now, run after what the event loop already has waiting: input, timers, painting.
    QTimer::singleShot(0, this, &ApiWebSocketClient::handOnReceived);
}

void ApiWebSocketClient::handOn(const QString &text)
{
    const std::string utf8 = text.toStdString();
    if (wire::exceedsJsonNesting(utf8)) {
        logger().warning(QStringLiteral("Dropped a WebSocket frame nested deeper than ") +
                         QString::number(wire::maxJsonNesting) + QStringLiteral(" levels"));
        return;
    }
    const Json message = Json::parse(utf8, nullptr, false);
    if (!message.is_object()) {
        // The frame's content stays out of the log: it may carry a customer's record.
        logger().warning(QStringLiteral("Dropped a WebSocket frame that is not a JSON object"));
        return;
    }
    if (m_handler)
        m_handler(message);
}

void ApiWebSocketClient::setMessageHandler(MessageHandler handler)
{
    m_handler = std::move(handler);
}

bool ApiWebSocketClient::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void ApiWebSocketClient::sendFrame(const char *type, const QStringList &topics)
{
    Json names = Json::array();
    for (const QString &topic : topics)
        names.push_back(topic.toStdString());
    const Json frame = {{"type", type}, {"topics", names}};
    m_socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

void ApiWebSocketClient::subscribe(const QStringList &topics)
{
    for (const QString &topic : topics)
        if (!m_topics.contains(topic))
            m_topics.append(topic);
    if (isOpen())
        sendFrame("subscribe", topics);
}

void ApiWebSocketClient::unsubscribe(const QStringList &topics)
{
    for (const QString &topic : topics)
        m_topics.removeAll(topic);
    if (isOpen())
        sendFrame("unsubscribe", topics);
}

void ApiWebSocketClient::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_handler = {};
    if (!m_socket || m_socket->state() == QAbstractSocket::UnconnectedState) {
        Q_EMIT finished();
        return;
    }
    if (m_socket->state() == QAbstractSocket::ConnectedState)
        m_socket->close(QWebSocketProtocol::CloseCodeNormal);
    else
        m_socket->abort();
}
