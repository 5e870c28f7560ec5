#pragma once

// The in-process backend every repository and client test talks to over real loopback HTTP and
// WebSocket. It keeps its records in memory, issues JWT-shaped tokens with a real "exp" claim, turns
// any resource path into a generic collection and lets a test override any route. Listens on
// 127.0.0.1 only.

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

using Json = nlohmann::ordered_json;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body.
struct MultipartPart {
    QString name;
    QString fileName; // empty for a text field
    QByteArray contentType;
    QByteArray data;
};

// A request as the backend received it; also the entry of the request log.
struct BackendRequest {
    QByteArray method; // "GET", "POST" ...
    QString path;      // below the API root ("/jobs/7"), or the whole path for addresses outside it
    QString fullPath;  // "/api/v1/jobs/7"
    bool outsideApi = false;
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;
    QStringList segments;          // decoded path segments below the API root
    QMap<QString, QString> params; // ":name" segments of the route that answers it
    QString userEmail;             // the signed-in user of a valid bearer token, else empty
    QDateTime receivedAt;

    QByteArray header(const QByteArray &name) const; // case-insensitive; empty when absent
    bool hasHeader(const QByteArray &name) const;
    QString queryValue(const QString &key) const; // decoded
    Json json() const;                            // the body as JSON; throws when it is none
    QList<MultipartPart> multipartParts() const;  // empty unless the body is multipart/form-data
};

// What the backend answers. Besides ordinary answers it can drop the connection (the client sees a
// network error), answer late or never answer at all.
struct BackendResponse {
    enum class Kind { answer, dropConnection, hang };

    int status = 200;
    QByteArray body;
    HeaderList headers;
    Kind kind = Kind::answer;
    std::chrono::milliseconds delay{0};

    static BackendResponse json(const Json &value, int status = 200);
    // {"errors": errors, "context": context} as the backend reports failures.
    static BackendResponse error(int status, const QString &errors, std::optional<Json> context = {});
    // Bytes as given, e.g. a malformed body; no Content-Type unless one is given.
    static BackendResponse raw(int status, QByteArray body, QByteArray contentType = {});
    static BackendResponse empty(int status = 200);
    static BackendResponse pdf(QByteArray bytes, const QString &fileName);
    static BackendResponse csv(QByteArray bytes, const QString &fileName);
    static BackendResponse dropConnection();
    static BackendResponse hang();

    // The same answer, sent after `delay` (a slow backend).
    BackendResponse delayed(std::chrono::milliseconds delay) const;
    BackendResponse withHeader(QByteArray name, QByteArray value) const;
};

// So that answers can be rows of a test's data table.
Q_DECLARE_METATYPE(BackendResponse)

using RouteHandler = std::function<BackendResponse(const BackendRequest &)>;

struct RouteOptions {
    bool requiresAuth = true; // a request without a valid bearer token gets 401 instead
    int times = -1;           // answer this many requests, then step aside; -1: for good
};

// How a collection names and numbers its records. Unconfigured collections use the defaults.
struct CollectionConfig {
    QString idKey = QStringLiteral("id");
    bool integerIds = false; // ids as JSON numbers (shop and branch numbers) or texts
    QString topic = {};      // topic of its change messages; empty: the collection's name
    bool requiresAuth = true;
    std::function<void(Json &)> onCreate = {}; // fills defaults before the id is assigned
    // What the real backend refuses in a created or changed record: the text of a 400 answer, or none.
    std::function<std::optional<QString>(const Json &)> refuse = {};
};

class QHttpServer;
class QHttpServerRequest;
class QHttpServerResponder;
class QWebSocket;

class TestBackend : public QObject {
    Q_OBJECT

public:
    // Listens on 127.0.0.1 at `port`, or at a port the system picks when 0. Extensions registered with
    // MORVANTIS_TEST_BACKEND_EXTENSION are installed first.
    explicit TestBackend(quint16 port = 0, QObject *parent = nullptr);
    ~TestBackend() override;

    bool isListening() const;
    quint16 port() const;
    QString origin() const;  // "http://127.0.0.1:<port>"
    QString baseUrl() const; // origin + "/api/v1"
    static QString apiRoot() { return QStringLiteral("/api/v1"); }

    // Accounts and tokens.
    void addAccount(const QString &email, const QString &password);
    // Seeds the user record (collection "users", keyed by "email") and its sign-in password.
    void addUser(const Json &user, const QString &password);
    struct Tokens {
        QString accessToken;
        QString refreshToken;
    };
    // The tokens a sign-in would hand out, without a request.
    Tokens issueTokens(const QString &email);
    QString makeAccessToken(const QString &email, const QDateTime &expiry) const;
    // Lifetime of access tokens that sign-in and refresh hand out (default 15 minutes).
    void setAccessTokenLifetime(std::chrono::seconds lifetime);
    // The signed-in user's e-mail when `token` is one of ours and not expired.
    std::optional<QString> verifyAccessToken(const QString &token) const;
    bool isRefreshTokenValid(const QString &token) const;
    void revokeRefreshTokens();

    // Generic collections. Records are kept in insertion order; `seed` sends no topic message.
    void configureCollection(const QString &name, CollectionConfig config);
    CollectionConfig collectionConfig(const QString &name) const;
    Json seed(const QString &collection, Json record);
    void seedMany(const QString &collection, const std::vector<Json> &records);
    // A copy: safe to walk while the loop changes the collection.
    std::vector<Json> records(const QString &collection) const;
    // The stored records themselves, for reading without a copy (list routes over large collections);
    // valid until the collection next changes.
    const std::vector<Json> &recordsInPlace(const QString &collection) const;
    std::optional<Json> record(const QString &collection, const QString &id) const;
    void clearCollection(const QString &collection);
    // The collection's `refuse` text for a record sent to it; none when it is accepted.
    std::optional<QString> refusal(const QString &collection, const Json &record) const;
    // Stores a change as the REST routes do, with its topic message ("create", "update", "delete").
    Json createRecord(const QString &collection, Json record);
    std::optional<Json> updateRecord(const QString &collection, const QString &id, const Json &changes);
    std::optional<Json> deleteRecord(const QString &collection, const QString &id);
    // Many records at once, as an import stores them: each one updates the record with its id or is
    // created, with the same topic messages as one by one; the ids are looked up once, not per record.
    void upsertRecords(const QString &collection, const Json &records);

    // Routes. A pattern is a path below the API root whose segments may be ":name" (one segment,
    // captured in `params`) or a final "*" (the rest). Method "*" matches any method. The newest
    // matching route answers, so a test's route overrides an extension's or a built-in one. A pattern
    // that begins with "/uploads/" names the presigned upload addresses outside the API root (a stall or a
    // lost answer of an upload), and only those; they carry no token, so their routes want none.
    int route(const QByteArray &method, const QString &pattern, RouteHandler handler, RouteOptions options = {});
    // A fixed answer (error, malformed body, slow or hanging answer ...), whatever the token.
    int respond(const QByteArray &method, const QString &pattern, BackendResponse response, int times = -1);
    void removeRoute(int id);
    // Whatever answers a matching request is sent `delay` later (a slow backend).
    int delayRoute(const QByteArray &method, const QString &pattern, std::chrono::milliseconds delay, int times = -1);
    // A matching request is handled as ever (a write is stored), and then `fault` goes out in place of its
    // answer: a lost answer (dropConnection, hang) or a failure reported for what was done.
    int faultAfterHandling(const QByteArray &method, const QString &pattern, BackendResponse fault, int times = -1);

    // Paths below the API root that need no token (public pages); prefix match.
    void addPublicPath(const QString &prefix);

    // The request log, oldest first.
    QList<BackendRequest> requests() const;
    QList<BackendRequest> requests(const QByteArray &method, const QString &path) const; // query ignored
    int requestCount(const QByteArray &method, const QString &path) const;
    void clearRequests();

    // Requests held by hanging answers; `releaseHanging` answers them all.
    int hangingCount() const;
    void releaseHanging(const BackendResponse &response = BackendResponse::error(503, QStringLiteral("released")));

    // Files uploaded through presigned addresses, by file name.
    struct StoredFile {
        QByteArray bytes;
        QByteArray contentType;
    };
    QMap<QString, StoredFile> uploadedFiles() const;

    // WebSocket topics.
    void publish(const QString &topic, const QString &event, const Json &data);
    void sendRawFrame(const QString &text); // to every open socket, subscribed or not
    void closeWebSockets(int code, const QString &reason = {});
    void abortWebSockets(); // the connection is lost without a close frame
    int openWebSocketCount() const;
    int webSocketConnectionCount() const; // every connection ever accepted, rejected ones included
    QList<QUrl> webSocketUrls() const;    // the addresses sockets connected to, in order
    QList<Json> receivedFrames() const;   // frames the program sent, decoded
    QStringList subscribedTopics() const; // over all open sockets, sorted, without repeats

    // Answers that the built-in document routes send.
    static QByteArray minimalPdf(const QString &text);

Q_SIGNALS:
    void requestReceived();
    void webSocketConnected();
    void webSocketDisconnected();
    void frameReceived();

private:
    struct Route {
        int id;
        QByteArray method;
        QStringList pattern;
        RouteHandler handler;
        RouteOptions options;
        std::chrono::milliseconds delay{0}; // a delay rule: adds to the answer of the routes below it
        bool afterHandling = false;         // a fault rule: replaces the answer of the routes below it
    };
    struct Collection {
        std::vector<Json> records;
        qint64 nextId = 1;
        // How many records carry each id: a new record's number is found without walking the records.
        QHash<QString, int> ids;
        void countId(const QString &id, int change);
    };
    struct Socket {
        QWebSocket *socket;
        QString userEmail;
        QStringList topics;
    };
    struct Pending;

    void installBuiltInRoutes();
    void handle(const QHttpServerRequest &request, QHttpServerResponder &&responder);
    static bool matches(const Route &route, const BackendRequest &request, QMap<QString, QString> *params);
    BackendResponse dispatch(BackendRequest &request);
    BackendResponse handleCollection(const BackendRequest &request);
    BackendResponse handleDocument(const BackendRequest &request);
    BackendResponse handleUploadAddress(const BackendRequest &request);
    void send(std::shared_ptr<Pending> pending, BackendResponse response);
    void acceptWebSockets();
    void handleFrame(QWebSocket *socket, const QString &text);
    void publishChange(const QString &collection, const QString &event, const Json &record);
    Collection &collectionData(const QString &name);
    static void mergeChanges(Json &stored, const Json &changes);
    QString resolveCollection(const QStringList &segments, QStringList *rest) const;
    QString idText(const QString &collection, const Json &record) const;
    void assignId(const QString &collection, Json &record);
    QString signature(const QByteArray &data) const;
    QString presignedSignature(const QString &fileName) const;

    std::unique_ptr<QHttpServer> m_server;
    QByteArray m_secret;
    std::chrono::seconds m_accessLifetime{15 * 60};
    qint64 m_tokenCounter = 0;
    QMap<QString, QString> m_passwords;     // e-mail (lower case) -> password
    QMap<QString, QString> m_refreshTokens; // token -> e-mail
    QMap<QString, Collection> m_collections;
    QMap<QString, CollectionConfig> m_configs;
    std::vector<Route> m_routes;
    int m_nextRouteId = 1;
    QStringList m_publicPaths;
    QList<BackendRequest> m_log;
    std::vector<std::shared_ptr<Pending>> m_hanging;
    QMap<QString, StoredFile> m_files;
    std::vector<Socket> m_sockets;
    int m_webSocketConnections = 0;
    QList<QUrl> m_webSocketUrls;
    QList<Json> m_frames;
};

// A domain's routes and collection settings, installed into every TestBackend on construction. Put
// one in tests/support/routes/<domain>_routes.cpp:
//
//     MORVANTIS_TEST_BACKEND_EXTENSION(jobs, [](TestBackend &backend) {
//         backend.configureCollection("jobs", {.idKey = "job_number"});
//         backend.route("GET", "/jobs/:number/history", ...);
//     })
using TestBackendExtension = std::function<void(TestBackend &)>;

struct TestBackendExtensionRegistration {
    TestBackendExtensionRegistration(const char *name, TestBackendExtension extension);
};

#define MORVANTIS_TEST_BACKEND_EXTENSION(name, ...)                                                                    \
    static const TestBackendExtensionRegistration morvantisTestBackendExtension_##name{#name, __VA_ARGS__};
