#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

// One live update of a backend topic: the event name as the backend sends it ("create", "update",
// "delete" ...) and the parsed record. `data` holds the repository's model type.
struct TopicMessage {
    QString event;
    QVariant data;

    template <typename T> T record() const { return data.value<T>(); }
};
Q_DECLARE_METATYPE(TopicMessage)

// The stream a repository hands to its listeners. State holders connect to `message` with themselves
// as context, so a deleted holder is disconnected by Qt. Fake repositories publish into it directly.
class TopicStream : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void publish(const TopicMessage &message) { Q_EMIT this->message(message); }
    void announceReconnect() { Q_EMIT reconnected(); }

Q_SIGNALS:
    void message(const TopicMessage &message);
    // The connection behind the stream stood again after it had been lost; changes made while it was
    // down never arrive as messages, so listeners that keep a copy of records load them again.
    void reconnected();
};
