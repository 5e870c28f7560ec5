#pragma once

#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>
#include <QObject>
#include <QStringList>
#include <QVariant>

#include "core/topics/topic_stream.h"

class ExpressApiRepository;

// A repository's live stream of backend topics, on its own WebSocket opened the first time the
// stream is read. Frames for other topics, without an object "data" or a text "event", are dropped;
// a record that fails `parse` is reported through `onError` and dropped, and the stream goes on.
class WebSocketTopicSubscription : public QObject {
    Q_OBJECT

public:
    using Parse = std::function<QVariant(const QString &topic, const nlohmann::ordered_json &data)>;
    using OnError = std::function<void(const std::exception &error)>;

    WebSocketTopicSubscription(std::shared_ptr<ExpressApiRepository> api, QStringList topics, Parse parse,
                               OnError onError, QObject *parent = nullptr);
    ~WebSocketTopicSubscription() override;

    // Starts the connection when none is pending and returns the stream. Reading it again while the
    // connection opens shares that connection; after a failed connect the next read tries again.
    TopicStream *stream();
    // Unsubscribes and closes the socket; the stream and its listeners stay, and a later `stream()`
    // connects again.
    QCoro::Task<void> cancel();

    const QStringList &topics() const { return m_topics; }

    // Builds the subscription every live repository holds: `onError` logs
    // "Failed to parse <kind> update" with the error.
    template <typename Model>
    static std::unique_ptr<WebSocketTopicSubscription>
    forRecords(std::shared_ptr<ExpressApiRepository> api, const QString &topic, const QString &kind,
               std::function<Model(const nlohmann::ordered_json &)> read)
    {
        return std::make_unique<WebSocketTopicSubscription>(
            std::move(api), QStringList{topic},
            [read = std::move(read)](const QString &, const nlohmann::ordered_json &data) {
                return QVariant::fromValue(read(data));
            },
            parseErrorLogger(kind));
    }

    static OnError parseErrorLogger(const QString &kind);

private:
    QCoro::Task<void> connectClient(int generation);
    void handleMessage(const nlohmann::ordered_json &message);

    struct Private;
    std::unique_ptr<Private> d;
    QStringList m_topics;
    TopicStream m_stream;
};
