#include "api_repository/web_socket_topic_subscription.h"

#include <nlohmann/json.hpp>

#include <QPointer>

#include "api_repository/api_web_socket_client.h"
#include "core/logging/logger.h"

struct WebSocketTopicSubscription::Private {
    std::shared_ptr<ExpressApiRepository> api;
    Parse parse;
    OnError onError;
    QPointer<ApiWebSocketClient> client;
    bool pending = false; // a connection is being made or stands
    // Bumped by `cancel`, so that a connect still running when it was called stands down.
    int generation = 0;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

WebSocketTopicSubscription::WebSocketTopicSubscription(std::shared_ptr<ExpressApiRepository> api, QStringList topics,
                                                       Parse parse, OnError onError, QObject *parent)
    : QObject(parent)
    , d(std::make_unique<Private>())
    , m_topics(std::move(topics))
{
    d->api = std::move(api);
    d->parse = std::move(parse);
    d->onError = std::move(onError);
}

WebSocketTopicSubscription::~WebSocketTopicSubscription()
{
    *d->alive = false;
}

TopicStream *WebSocketTopicSubscription::stream()
{
    if (!d->pending) {
        d->pending = true;
        // Runs on its own; every failure is handled inside.
        connectClient(++d->generation);
    }
    return &m_stream;
}

QCoro::Task<void> WebSocketTopicSubscription::connectClient(int generation)
{
    const std::shared_ptr<bool> alive = d->alive;
    if (!d->client) {
        d->client = new ApiWebSocketClient(d->api, this);
        d->client->setMessageHandler([this](const nlohmann::ordered_json &message) { handleMessage(message); });
        connect(d->client, &ApiWebSocketClient::reconnected, &m_stream, &TopicStream::announceReconnect);
    }
    const QPointer<ApiWebSocketClient> client = d->client;
    QString failure;
    try {
        co_await client->connect();
    } catch (const std::exception &error) {
        failure = QString::fromUtf8(error.what());
        if (failure.isEmpty())
            failure = QStringLiteral("unknown error");
    }
    if (!*alive || generation != d->generation || !client)
        co_return;
    if (!failure.isEmpty()) {
        // The next read of the stream tries again.
        d->pending = false;
        logger().warning(QStringLiteral("Failed to connect to the topics ") + m_topics.join(QStringLiteral(", ")) +
                         QStringLiteral(": ") + failure);
        co_return;
    }
    if (!m_topics.isEmpty())
        client->subscribe(m_topics);
}

QCoro::Task<void> WebSocketTopicSubscription::cancel()
{
    ++d->generation;
    d->pending = false;
    if (ApiWebSocketClient *client = d->client) {
        d->client = nullptr;
        if (!m_topics.isEmpty())
            client->unsubscribe(m_topics);
        // Deleted once the close handshake is over, so the unsubscribe frame goes out first.
        connect(client, &ApiWebSocketClient::finished, client, &QObject::deleteLater);
        client->dispose();
    }
    co_return;
}

void WebSocketTopicSubscription::handleMessage(const nlohmann::ordered_json &message)
{
    const auto topic = message.find("topic");
    if (topic == message.end() || !topic->is_string() || !m_topics.contains(QString::fromStdString(*topic)))
        return;
    const auto data = message.find("data");
    if (data == message.end() || !data->is_object())
        return;
    const auto event = message.find("event");
    if (event == message.end() || !event->is_string())
        return;
    QVariant record;
    try {
        record = d->parse(QString::fromStdString(*topic), *data);
    } catch (const std::exception &error) {
        if (d->onError)
            d->onError(error);
        return;
    }
    m_stream.publish({QString::fromStdString(*event), record});
}

WebSocketTopicSubscription::OnError WebSocketTopicSubscription::parseErrorLogger(const QString &kind)
{
    return [kind](const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        logger().error(QStringLiteral("Failed to parse ") + kind + QStringLiteral(" update: ") + text, text,
                       currentStackTrace());
    };
}
