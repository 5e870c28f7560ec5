#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <vector>

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

class ExpressApiRepository;
class QThread;

// The delays between reconnection attempts: the first, then doubled up to the maximum.
class ReconnectBackoff {
public:
    ReconnectBackoff(std::chrono::milliseconds initial, std::chrono::milliseconds maximum);
    // The delay to wait now; the one after it is twice as long, capped at the maximum.
    std::chrono::milliseconds next();
    void reset();

private:
    std::chrono::milliseconds m_initial;
    std::chrono::milliseconds m_maximum;
    std::chrono::milliseconds m_current;
};

// One WebSocket connection to the backend's topics. It authenticates with the access token in the
// address, remembers its topics and subscribes them again after every reconnect, and hands every
// frame that is a JSON object to its message handler, in the order received, a few milliseconds'
// worth at a time: a burst of change messages (an import of ten thousand records) never holds the UI
// thread for longer than that between two turns of its event loop. The socket itself lives on a
// thread of the client's own, which reads the frames, decodes them and parses their JSON, so that
// the UI thread is not held while a burst is read either; it is joined when the client is deleted.
//
// A connection that closes for any reason other than `dispose` is opened again after a growing
// delay (1 s doubling to 30 s, reset once a connection stands); when the server closed it with 1008
// (policy violation: the token was refused) the token is renewed first, or taken over from a renewal
// that a request or another topic has made or is making, so that one expiry is one renewal.
// Reconnecting stops when the renewal ends the session. The token never reaches the log.
class ApiWebSocketClient : public QObject {
    Q_OBJECT

public:
    using MessageHandler = std::function<void(const nlohmann::ordered_json &message)>;

    explicit ApiWebSocketClient(std::shared_ptr<ExpressApiRepository> api, QObject *parent = nullptr);
    ~ApiWebSocketClient() override;

    // Gets a token (renewing a missing or expired one) and starts opening the socket; it does not wait
    // for the server's handshake. Throws when no token can be had.
    QCoro::Task<void> connect();
    void setMessageHandler(MessageHandler handler);
    // Adds the names; an open connection gets one frame with exactly these names, a connection still
    // opening subscribes the whole set once it stands.
    void subscribe(const QStringList &topics);
    void unsubscribe(const QStringList &topics);
    // Closes the connection for good; nothing is reconnected or handed on afterwards.
    void dispose();

    QStringList topics() const { return m_topics; }
    bool isOpen() const;

Q_SIGNALS:
    // After `dispose`, once the socket is closed; the client may then be deleted.
    void finished();
    // A connection stands again after an earlier one was lost (not after the first connect).
    void reconnected();

public:
    // The REST base URL with "ws" in place of "http" and the token as the "token" query value.
    static QUrl webSocketUrl(const QString &baseUrl, const QString &token);
    // Test seam for the reconnection delays (default 1 s and 30 s).
    static void setReconnectDelays(std::chrono::milliseconds initial, std::chrono::milliseconds maximum);

private:
    // The socket and its reading, on the client's thread; it reports back through queued calls.
    class Connection;
    // A frame as the client's thread read it: parsed, or the reason it is dropped.
    struct Frame;
    // What the UI thread knows of the socket, from the reports that have reached it.
    enum class SocketState { closed, opening, open };

    QCoro::Task<void> reconnect(bool renewToken);
    void openSocket(const QString &token);
    // Reports of the socket opened as `generation`; those of an earlier socket are ignored.
    void onConnected(int generation);
    void onDisconnected(int generation, int closeCode);
    void onFrames(int generation, std::vector<Frame> frames);
    void handOnReceived();
    void handOn(const Frame &frame);
    void sendFrame(const char *type, const QStringList &topics);
    void scheduleReconnect(bool renewToken);

    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<QThread> m_thread;
    Connection *m_connection = nullptr; // lives on m_thread, deleted there
    int m_generation = 0;
    SocketState m_state = SocketState::closed;
    MessageHandler m_handler;
    // Frames received, oldest first; those before m_nextReceived are handed on (see handOnReceived).
    std::vector<Frame> m_received;
    std::size_t m_nextReceived = 0;
    bool m_handingOn = false;
    QStringList m_topics;
    QString m_token; // the token of the latest socket; a 1008 close means the backend refused it
    ReconnectBackoff m_backoff;
    bool m_disposed = false;
    bool m_everConnected = false;
    // Coroutines resuming after this client is gone check it before touching `this`.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
