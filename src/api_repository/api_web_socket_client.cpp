#include "api_repository/api_web_socket_client.h"

#include <atomic>
#include <nlohmann/json.hpp>
#include <optional>
#include <utility>

#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include "api_repository/api_error.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/log_redaction.h"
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

struct ApiWebSocketClient::Frame {
    enum class Kind { object, tooDeep, notObject, binary };
    Kind kind = Kind::object;
    Json message;
};

// Owns the socket of the moment on the client's thread. Everything the UI thread asks of it arrives as
// a queued call, so it runs in the order asked; everything it reports goes back the same way, frames
// gathered into batches, so that the reports reach the client in the order the socket made them.
class ApiWebSocketClient::Connection : public QObject {
public:
    explicit Connection(ApiWebSocketClient *client)
        : m_client(client)
    {
    }

    // Aborted: a client being deleted waits for no close handshake.
    ~Connection() override { dropSocket(); }

    void open(int generation, const QUrl &url)
    {
        dropSocket();
        m_generation = generation;
        m_socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
        QObject::connect(m_socket, &QWebSocket::connected, this, &Connection::onConnected);
        QObject::connect(m_socket, &QWebSocket::stateChanged, this, &Connection::onStateChanged);
        QObject::connect(m_socket, &QWebSocket::textMessageReceived, this, &Connection::onText);
        QObject::connect(m_socket, &QWebSocket::binaryMessageReceived, this, &Connection::onBinary);
        m_socket->open(url);
    }

    void send(const QString &text)
    {
        if (m_socket)
            m_socket->sendTextMessage(text);
    }

    // A standing connection is closed with the handshake, one still being made is given up.
    void close()
    {
        if (!m_socket)
            return;
        if (m_socket->state() == QAbstractSocket::ConnectedState)
            m_socket->close(QWebSocketProtocol::CloseCodeNormal);
        else if (m_socket->state() != QAbstractSocket::UnconnectedState)
            m_socket->abort();
    }

    // Set from the UI thread while the client is being deleted: frames still coming in are not parsed.
    std::atomic<bool> stopping = false;

private:
    // Before a batch is handed over unasked; a burst read in one go still reaches the UI thread in
    // pieces, so it can start handing frames on while the rest is read.
    static constexpr qint64 batchAgeMs = 5;

    void dropSocket()
    {
        if (!m_socket)
            return;
        m_socket->disconnect(this);
        m_socket->abort();
        m_socket->deleteLater();
        m_socket = nullptr;
        m_pending.clear();
    }

    void onConnected()
    {
        flush();
        QMetaObject::invokeMethod(
            m_client, [client = m_client, generation = m_generation] { client->onConnected(generation); },
            Qt::QueuedConnection);
    }

    void onStateChanged(QAbstractSocket::SocketState state)
    {
        // Also reached when the connection could not be made at all.
        if (state != QAbstractSocket::UnconnectedState)
            return;
        flush();
        QMetaObject::invokeMethod(
            m_client,
            [client = m_client, generation = m_generation, code = int(m_socket->closeCode())] {
                client->onDisconnected(generation, code);
            },
            Qt::QueuedConnection);
    }

    void onText(const QString &text)
    {
        if (stopping.load(std::memory_order_relaxed))
            return;
        Frame frame;
        const std::string utf8 = text.toStdString();
        if (wire::exceedsJsonNesting(utf8)) {
            frame.kind = Frame::Kind::tooDeep;
        } else {
            frame.message = Json::parse(utf8, nullptr, false);
            if (!frame.message.is_object()) {
                frame.kind = Frame::Kind::notObject;
                frame.message = nullptr;
            }
        }
        add(std::move(frame));
    }

    void onBinary(const QByteArray &)
    {
        Frame frame;
        frame.kind = Frame::Kind::binary;
        add(std::move(frame));
    }

    void add(Frame frame)
    {
        if (m_pending.empty()) {
            m_pendingSince.start();
            // The socket reports every frame it has read in one go; the batch leaves once that is over.
            QMetaObject::invokeMethod(this, &Connection::flush, Qt::QueuedConnection);
        }
        m_pending.push_back(std::move(frame));
        if (m_pendingSince.elapsed() >= batchAgeMs)
            flush();
    }

    void flush()
    {
        if (m_pending.empty())
            return;
        QMetaObject::invokeMethod(
            m_client,
            [client = m_client, generation = m_generation, frames = std::exchange(m_pending, {})]() mutable {
                client->onFrames(generation, std::move(frames));
            },
            Qt::QueuedConnection);
    }

    ApiWebSocketClient *m_client; // only posted to: it outlives this thread
    QWebSocket *m_socket = nullptr;
    int m_generation = 0;
    std::vector<Frame> m_pending;
    QElapsedTimer m_pendingSince;
};

ApiWebSocketClient::ApiWebSocketClient(std::shared_ptr<ExpressApiRepository> api, QObject *parent)
    : QObject(parent)
    , m_api(std::move(api))
    , m_backoff(s_initialDelay, s_maximumDelay)
{
}

ApiWebSocketClient::~ApiWebSocketClient()
{
    *m_alive = false;
    if (m_thread) {
        // The socket goes on its own thread, then the thread ends; reports it posted before are
        // dropped with this object's pending events.
        m_connection->stopping = true;
        QMetaObject::invokeMethod(
            m_connection,
            [connection = m_connection] {
                delete connection;
                QThread::currentThread()->quit();
            },
            Qt::QueuedConnection);
        m_thread->wait();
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
    if (!m_thread) {
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("webSocket"));
        m_connection = new Connection(this);
        m_connection->moveToThread(m_thread.get());
        m_thread->start();
    }
    m_token = token;
    const int generation = ++m_generation;
    m_state = SocketState::opening;
    const QUrl url = webSocketUrl(m_api->baseUrl(), token);
    logger().info(QStringLiteral("Connecting to WebSocket ") + redactUrl(url));
    QMetaObject::invokeMethod(
        m_connection, [connection = m_connection, generation, url] { connection->open(generation, url); },
        Qt::QueuedConnection);
}

void ApiWebSocketClient::onConnected(int generation)
{
    if (generation != m_generation)
        return;
    m_state = SocketState::open;
    // Closed on purpose before the news arrived: the close is under way, nobody is to hear of it.
    if (m_disposed)
        return;
    m_backoff.reset();
    if (!m_topics.isEmpty())
        sendFrame("subscribe", m_topics);
    if (std::exchange(m_everConnected, true))
        Q_EMIT reconnected();
}

void ApiWebSocketClient::onDisconnected(int generation, int closeCode)
{
    if (generation != m_generation)
        return;
    m_state = SocketState::closed;
    if (m_disposed) {
        Q_EMIT finished();
        return;
    }
    logger().info(QStringLiteral("WebSocket closed with code ") + QString::number(closeCode));
    scheduleReconnect(closeCode == QWebSocketProtocol::CloseCodePolicyViolated);
}

void ApiWebSocketClient::scheduleReconnect(bool renewToken)
{
    const std::chrono::milliseconds delay = m_backoff.next();
    logger().info(QStringLiteral("Reconnecting WebSocket in ") + QString::number(delay.count()) +
                  QStringLiteral(" ms"));
    QTimer::singleShot(delay, this, [this, renewToken] { reconnect(renewToken); });
}

void ApiWebSocketClient::onFrames(int generation, std::vector<Frame> frames)
{
    if (generation != m_generation)
        return;
    for (Frame &frame : frames) {
        if (frame.kind == Frame::Kind::binary)
            logger().warning(QStringLiteral("Dropped a WebSocket frame that is not text"));
        else if (!m_disposed)
            m_received.push_back(std::move(frame));
    }
    if (m_nextReceived < m_received.size() && !std::exchange(m_handingOn, true))
        QTimer::singleShot(0, this, &ApiWebSocketClient::handOnReceived);
}

void ApiWebSocketClient::handOnReceived()
{
    constexpr qint64 budgetMs = 4;
    const std::shared_ptr<bool> alive = m_alive;
    QElapsedTimer spent;
    spent.start();
    while (m_nextReceived < m_received.size() && !m_disposed) {
        // Taken out first: the handler may receive more frames, or close or even delete this client.
        const Frame frame = std::move(m_received[m_nextReceived++]);
        handOn(frame);
        if (!*alive)
            return;
        if (spent.elapsed() >= budgetMs)
            break;
    }
    if (m_nextReceived >= m_received.size() || m_disposed) {
        m_received.clear();
        m_nextReceived = 0;
        m_handingOn = false;
        return;
    }
    // Posted now, run after what the event loop already has waiting: input, timers, painting.
    QTimer::singleShot(0, this, &ApiWebSocketClient::handOnReceived);
}

void ApiWebSocketClient::handOn(const Frame &frame)
{
    switch (frame.kind) {
    case Frame::Kind::tooDeep:
        logger().warning(QStringLiteral("Dropped a WebSocket frame nested deeper than ") +
                         QString::number(wire::maxJsonNesting) + QStringLiteral(" levels"));
        return;
    case Frame::Kind::notObject:
        // The frame's content stays out of the log: it may carry a customer's record.
        logger().warning(QStringLiteral("Dropped a WebSocket frame that is not a JSON object"));
        return;
    case Frame::Kind::binary: // reported when it arrived
        return;
    case Frame::Kind::object:
        break;
    }
    if (m_handler)
        m_handler(frame.message);
}

void ApiWebSocketClient::setMessageHandler(MessageHandler handler)
{
    m_handler = std::move(handler);
}

bool ApiWebSocketClient::isOpen() const
{
    return m_state == SocketState::open;
}

void ApiWebSocketClient::sendFrame(const char *type, const QStringList &topics)
{
    Json names = Json::array();
    for (const QString &topic : topics)
        names.push_back(topic.toStdString());
    const Json frame = {{"type", type}, {"topics", names}};
    QMetaObject::invokeMethod(
        m_connection,
        [connection = m_connection, text = QString::fromStdString(frame.dump())] { connection->send(text); },
        Qt::QueuedConnection);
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
    if (m_state == SocketState::closed) {
        Q_EMIT finished();
        return;
    }
    // The socket's report that it is closed, posted or still to come, emits `finished`.
    QMetaObject::invokeMethod(
        m_connection, [connection = m_connection] { connection->close(); }, Qt::QueuedConnection);
}
