#include "api_repository/express_api_repository.h"

#include <cstring>

#include <QCoreApplication>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroSignal>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>
#include <QUuid>

#include "api_repository/api_error.h"
#include "api_repository/log_redaction.h"
#include "api_repository/presigned_upload.h"
#include "api_repository/response_decoding.h"
#include "api_repository/unauthorized_notifier.h"
#include "core/config/server_addresses.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "core/utils/file_helpers.h"
#include "core/utils/pending_work.h"
#include "core/utils/run_on_worker.h"

namespace {

using Json = nlohmann::ordered_json;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One token renewal that every caller asking meanwhile waits for.
class PendingRefresh : public QObject {
    Q_OBJECT

public:
    bool finished = false;
    QString token;
    std::exception_ptr error;

    void complete()
    {
        finished = true;
        Q_EMIT completed();
    }

Q_SIGNALS:
    void completed();
};

std::shared_ptr<ExpressApiRepository> &storedInstance()
{
    static std::shared_ptr<ExpressApiRepository> instance;
    // Gone with the application object, not after it: the network stack needs it to shut down.
    static const bool cleanupRegistered = [] {
        qAddPostRoutine([] { instance.reset(); });
        return true;
    }();
    Q_UNUSED(cleanupRegistered)
    return instance;
}

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};
using ReplyPtr = std::unique_ptr<QNetworkReply, ReplyDeleter>;

void setHeader(HeaderList &headers, const QByteArray &name, const QByteArray &value)
{
    headers.removeIf([&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

QNetworkRequest makeRequest(const QUrl &url, const HeaderList &headers)
{
    QNetworkRequest request(url);
    // No cookie store: the refresh cookie is the only cookie and is set by hand.
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

// A request body that can be read once. Qt's HTTP layer sends a request again, after rewinding its
// body, when the connection closes after the request went out and before an answer came, whatever the
// method; the backend may have stored the first one already. This body refuses the rewind, so such a
// request ends with an error instead of reaching the backend twice. Given with its length and not to be
// buffered, Qt reads it as it is (a buffered copy could be rewound).
class OneShotBody : public QIODevice {
public:
    OneShotBody(QByteArray bytes, QObject *parent)
        : QIODevice(parent)
        , m_bytes(std::move(bytes))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override { return m_bytes.size() - m_at + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = std::min<qint64>(maxSize, m_bytes.size() - m_at);
        if (count <= 0)
            return -1;
        std::memcpy(data, m_bytes.constData() + m_at, size_t(count));
        m_at += count;
        return count;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_at = 0;
};

// What the worker reads of a request that got no answer at all.
QString noAnswerText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return QStringLiteral("Der Server ist nicht erreichbar: Er hat die Verbindung abgelehnt.");
    case QNetworkReply::HostNotFoundError:
        return QStringLiteral("Der Server wurde nicht gefunden. Bitte prüfen Sie die Internetverbindung.");
    case QNetworkReply::TimeoutError:
        return QStringLiteral("Der Server hat nicht rechtzeitig geantwortet.");
    case QNetworkReply::OperationCanceledError:
        return QStringLiteral("Die Anfrage an den Server wurde abgebrochen.");
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::UnknownProxyError:
        return QStringLiteral("Die sichere Verbindung zum Server kam nicht zustande.");
    case QNetworkReply::RemoteHostClosedError:
        return QStringLiteral("Die Verbindung zum Server brach ab, bevor er antwortete.");
    default:
        return QStringLiteral("Der Server ist nicht erreichbar. Bitte prüfen Sie die Verbindung und versuchen Sie "
                              "es erneut.");
    }
}

// Whether a write that got no answer certainly never reached the backend: no connection was made.
bool neverArrived(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::ConnectionRefusedError || error == QNetworkReply::HostNotFoundError ||
           error == QNetworkReply::SslHandshakeFailedError || error == QNetworkReply::ProxyConnectionRefusedError ||
           error == QNetworkReply::ProxyNotFoundError;
}

// An answer, or NetworkError when the reply carries no HTTP status at all: AnswerLostError for a write
// that may have arrived.
RawResponse readReply(QNetworkReply &reply, const QString &redactedUrl, bool write)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        QString reason = reply.errorString();
        // Qt names the address in its text; the logged form hides its secrets.
        reason.replace(reply.url().toString(), redactedUrl);
        const std::string logged = QStringLiteral("Network error for %1: %2").arg(redactedUrl, reason).toStdString();
        if (write && !neverArrived(reply.error()))
            throw AnswerLostError(logged);
        throw NetworkError(logged, noAnswerText(reply.error()));
    }
    RawResponse response;
    response.statusCode = status.toInt();
    response.headers = reply.rawHeaderPairs();
    response.body = reply.readAll();
    return response;
}

bool isResponseOk(int status)
{
    return status >= 200 && status <= 299;
}

// The "errors" text and "context" object of an error answer's JSON object.
std::exception_ptr errorFromObject(int status, const Json &object)
{
    QString errors;
    const auto found = object.find("errors");
    if (found != object.end() && !found->is_null())
        errors = errorsText(*found);
    std::shared_ptr<const Json> context;
    const auto contextValue = object.find("context");
    if (contextValue != object.end() && contextValue->is_object())
        context = std::make_shared<const Json>(*contextValue);
    return mapError(status, errors, std::move(context));
}

std::shared_ptr<const Json> decodeContext(int status, const QString &bodyText)
{
    return std::make_shared<const Json>(Json{{"statusCode", status}, {"responseBody", bodyText.toStdString()}});
}

// Step 6 of a request: the typed error of an unsuccessful answer. The body goes to the log, never to
// the terminal, with what it may echo of secrets hidden.
std::exception_ptr errorFromResponse(const RawResponse &response)
{
    const QString text = decodeBodyText(response.body, response.header("content-type"));
    Json body;
    try {
        body = parseJsonText(text);
    } catch (const FormatError &error) {
        logger().error(QStringLiteral("Failed to decode response body: ") + redactText(text),
                       QString::fromUtf8(error.what()), currentStackTrace());
        return std::make_exception_ptr(NoResponseError(QStringLiteral("Failed to decode response body"),
                                                       decodeContext(response.statusCode, text)));
    }
    if (!body.is_object()) {
        logger().error(QStringLiteral("Failed to decode response body: ") + redactText(text),
                       QStringLiteral("expected a JSON object, got ") + QString::fromLatin1(body.type_name()),
                       currentStackTrace());
        return std::make_exception_ptr(NoResponseError(QStringLiteral("Failed to decode response body"),
                                                       decodeContext(response.statusCode, text)));
    }
    logger().warning(QStringLiteral("Status Code: ") + QString::number(response.statusCode) +
                     QStringLiteral(", Body: ") + redactJson(body));
    return errorFromObject(response.statusCode, body);
}

// The refusal of a workstation that holds no access token.
UnauthorizedError noStoredSession()
{
    return UnauthorizedError(QStringLiteral("No access token found"));
}

QByteArray bearer(const QString &token)
{
    return QByteArrayLiteral("Bearer ") + token.toUtf8();
}

// Authorization first, then the caller's headers, which may replace it.
ApiRequestOptions withToken(ApiRequestOptions options, const QString &token)
{
    HeaderList headers{{QByteArrayLiteral("authorization"), bearer(token)}};
    for (const auto &[name, value] : options.headers)
        setHeader(headers, name, value);
    options.headers = headers;
    return options;
}

QString pathForLog(const QString &path)
{
    const qsizetype queryAt = path.indexOf(u'?');
    if (queryAt < 0)
        return path;
    QUrl url;
    url.setQuery(path.mid(queryAt + 1), QUrl::TolerantMode);
    return path.left(queryAt) + u'?' + redactUrl(url).section(u'?', 1);
}

// What the worker is told the program waits for while a write runs, from the first segments of its
// path: the records a worker saves by hand have their own words, the rest is "Daten".
QString writeDescription(RequestType method, const QString &path)
{
    const QString plain = path.section(u'?', 0, 0);
    const QString first = plain.section(u'/', 1, 1);
    if (first == u"receipts" && plain.section(u'/', 2, 2) == u"transactions") {
        if (method == RequestType::post)
            return QStringLiteral("Kassenvorgang wird begonnen");
        if (path.contains(QStringLiteral("state=CANCELLED")))
            return QStringLiteral("Kassenvorgang wird storniert");
        return QStringLiteral("Beleg wird abgeschlossen");
    }
    static const QList<QPair<QString, QString>> nouns = {
        {QStringLiteral("jobs"), QStringLiteral("Auftrag")},
        {QStringLiteral("jobs-to-sign"), QStringLiteral("Unterschriftsanfrage")},
        {QStringLiteral("customers"), QStringLiteral("Kunde")},
        {QStringLiteral("invoices"), QStringLiteral("Rechnung")},
        {QStringLiteral("offers"), QStringLiteral("Angebot")},
        {QStringLiteral("shops"), QStringLiteral("Einstellungen")},
        {QStringLiteral("receipts"), QStringLiteral("Beleg")},
        {QStringLiteral("cash-drawer-sessions"), QStringLiteral("Kassensitzung")},
        {QStringLiteral("daily-closings"), QStringLiteral("Tagesabschluss")},
        {QStringLiteral("cash-register-clients"), QStringLiteral("Kasse")},
    };
    QString noun = QStringLiteral("Daten");
    for (const auto &[segment, word] : nouns) {
        if (segment == first)
            noun = word;
    }
    // "Einstellungen" and "Daten" are plural.
    const bool plural = noun == u"Einstellungen" || noun == u"Daten";
    const QString verb = method == RequestType::delete_ ? QStringLiteral("gelöscht") : QStringLiteral("gespeichert");
    return noun + (plural ? QStringLiteral(" werden ") : QStringLiteral(" wird ")) + verb;
}

// Every request that changes something at the backend is pending work until it is answered, so that
// the program does not end while one runs; signing in and renewing tokens store nothing of the worker.
PendingWork::Ticket beginWrite(RequestType method, const QString &path)
{
    if (method == RequestType::get || path.startsWith(QStringLiteral("/auth/")))
        return {};
    return PendingWork::instance().begin(PendingKind::write, writeDescription(method, path));
}

// Awaits `send` as the write `write` stands for: a failure is kept on the ticket in the worker's words,
// for the close that lists what did not go through, and then thrown on. The ticket is begun before
// `send` is started, so the write is pending from its first step.
QCoro::Task<RawResponse> answeredAsOneWrite(PendingWork::Ticket write, QCoro::Task<RawResponse> send)
{
    std::optional<RawResponse> answer;
    std::exception_ptr failure;
    try {
        answer = co_await std::move(send);
    } catch (const std::exception &error) {
        write.setOutcome(shownFailureText(error), true);
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*answer);
}

} // namespace

QByteArray RawResponse::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

struct ExpressApiRepository::Private {
    AppStorage storage;
    // Made by the first request: a start without a stored session sends none, and making the manager
    // touches much of Qt Network before the window is up.
    std::unique_ptr<QNetworkAccessManager> network;
    std::shared_ptr<PendingRefresh> pendingRefresh;
    // The latest renewal: the access token it replaced and the one it brought. Kept in memory, so a
    // caller holding the replaced token finds its successor without reading the key store, whose
    // answer may predate the renewal.
    QString renewedFrom;
    QString renewedTo;
};

ExpressApiRepository::ExpressApiRepository(QString baseUrl)
    : d(std::make_unique<Private>())
    , m_baseUrl(std::move(baseUrl))
{
}

ExpressApiRepository::~ExpressApiRepository() = default;

std::shared_ptr<ExpressApiRepository> ExpressApiRepository::instance()
{
    std::shared_ptr<ExpressApiRepository> &stored = storedInstance();
    if (!stored) {
        stored.reset(new ExpressApiRepository(serveraddresses::apiBaseUrl()));
    }
    return stored;
}

void ExpressApiRepository::resetForTests(const QString &baseUrl)
{
    storedInstance().reset(new ExpressApiRepository(baseUrl));
}

void ExpressApiRepository::abortRequests()
{
    // An aborted reply's waiter may resume at once and delete other replies.
    if (!d->network)
        return;
    QList<QPointer<QNetworkReply>> running;
    for (QNetworkReply *reply : d->network->findChildren<QNetworkReply *>())
        running.append(reply);
    for (const QPointer<QNetworkReply> &reply : std::as_const(running)) {
        if (reply && reply->isRunning())
            reply->abort();
    }
}

QNetworkAccessManager *ExpressApiRepository::network() const
{
    if (!d->network)
        d->network = std::make_unique<QNetworkAccessManager>();
    return d->network.get();
}

// --- sending --------------------------------------------------------------------------------------------

QCoro::Task<RawResponse> ExpressApiRepository::send(RequestType method, QUrl url, std::optional<QByteArray> body,
                                                    HeaderList headers)
{
    QNetworkRequest request = makeRequest(url, headers);
    ReplyPtr reply;
    const bool write = method != RequestType::get;
    if (!write && !body) {
        reply.reset(network()->get(request));
    } else {
        // Every write carries a body, even an empty one: only a body's failed rewind keeps Qt from
        // sending the request a second time.
        const QByteArray bytes = body.value_or(QByteArray());
        request.setHeader(QNetworkRequest::ContentLengthHeader, bytes.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *device = new OneShotBody(bytes, nullptr);
        // A custom verb, so that Qt adds no form Content-Type to a body sent without one.
        reply.reset(network()->sendCustomRequest(request, requestTypeVerb(method), device));
        device->setParent(reply.get());
    }
    co_await reply.get();
    // Addresses outside the backend are presigned: their whole query is the signature.
    co_return readReply(*reply, redactUrl(url, !url.toString().startsWith(m_baseUrl)), write);
}

QCoro::Task<RawResponse> ExpressApiRepository::apiRequestRaw(RequestType method, QString path,
                                                             ApiRequestOptions options)
{
    auto self = shared_from_this();
    PendingWork::Ticket write = beginWrite(method, path);
    QCoro::Task<RawResponse> send = requestOnce(method, path, std::move(options));
    co_return co_await answeredAsOneWrite(std::move(write), std::move(send));
}

QCoro::Task<RawResponse> ExpressApiRepository::requestOnce(RequestType method, QString path, ApiRequestOptions options)
{
    auto self = shared_from_this();
    const QUrl url(m_baseUrl + path);
    logger().info(QStringLiteral("Making API request: ") + requestTypeText(method) + u' ' + redactUrl(url));
    QElapsedTimer elapsed;
    elapsed.start();

    HeaderList headers;
    if (options.body)
        headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json")});
    for (const auto &[name, value] : options.headers)
        setHeader(headers, name, value);
    std::optional<QByteArray> body;
    if (method != RequestType::get)
        body = options.body ? wire::dump(*options.body) : QByteArrayLiteral("null");

    RawResponse response = co_await send(method, url, body, headers);
    if (!isResponseOk(response.statusCode))
        std::rethrow_exception(errorFromResponse(response));
    logger().info(QStringLiteral("API request to ") + pathForLog(path) + QStringLiteral(" completed in ") +
                  QString::number(elapsed.elapsed()) + QStringLiteral(" ms"));
    co_return response;
}

Json ExpressApiRepository::decodeResult(const RawResponse &response) const
{
    const QString text = decodeBodyText(response.body, response.header("content-type"));
    if (text.isEmpty())
        return nullptr;
    Json value = parseJsonText(text);
    if (!value.is_object())
        throw FormatError(std::string("Expected a JSON object in the answer, got ") + value.type_name());
    if (value.contains("entities"))
        return value["entities"];
    return value;
}

QCoro::Task<Json> ExpressApiRepository::decodedVia(RawSender sendRaw, RequestType method, QString path,
                                                   ApiRequestOptions options)
{
    auto self = shared_from_this();
    const RawResponse response = co_await (this->*sendRaw)(method, std::move(path), std::move(options));
    co_return decodeResult(response);
}

QCoro::Task<ListResponse> ExpressApiRepository::listVia(RawSender sendRaw, QString path, ApiRequestOptions options)
{
    auto self = shared_from_this();
    options.body.reset();
    RawResponse response = co_await (this->*sendRaw)(RequestType::get, std::move(path), std::move(options));
    // A big page's JSON text takes most of a frame to read, so it is read on a worker thread; the worker
    // only gets the bytes, and a reading failure is thrown here as itself. Named before it is awaited:
    // GCC 12 destroys the temporaries of an awaited expression twice, here the lambda holding the body.
    QCoro::Task<ListResponse> reading =
        runOnWorker([body = std::move(response.body), contentType = response.header("content-type")] {
            return ListResponse::fromBody(body, contentType);
        });
    co_return co_await std::move(reading);
}

QCoro::Task<Json> ExpressApiRepository::apiRequest(RequestType method, QString path, ApiRequestOptions options)
{
    return decodedVia(&ExpressApiRepository::apiRequestRaw, method, std::move(path), std::move(options));
}

namespace {

Json requireSingle(Json value)
{
    if (value.is_object() && !value.empty())
        return value;
    throw NoResponseError(QStringLiteral("Expected a single entity response, but got an empty or invalid response"));
}

} // namespace

QCoro::Task<Json> ExpressApiRepository::apiRequestSingle(RequestType method, QString path, ApiRequestOptions options)
{
    auto self = shared_from_this();
    Json result = co_await apiRequest(method, std::move(path), std::move(options));
    co_return requireSingle(std::move(result));
}

QCoro::Task<ListResponse> ExpressApiRepository::apiRequestList(QString path)
{
    return listVia(&ExpressApiRepository::apiRequestRaw, std::move(path), {});
}

// --- tokens ---------------------------------------------------------------------------------------------

bool ExpressApiRepository::isTokenExpired(const QString &token)
{
    const QStringList parts = token.split(u'.');
    if (parts.size() != 3)
        throw FormatError("Invalid token");
    const QByteArray payload = QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding |
                                                                               QByteArray::AbortOnBase64DecodingErrors);
    const Json claims = Json::parse(payload.constBegin(), payload.constEnd(), nullptr, false);
    if (parts[1].isEmpty() || !claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number())
        throw FormatError("Invalid payload");
    const double expiry = claims["exp"].get<double>();
    return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 > expiry;
}

QCoro::Task<bool> ExpressApiRepository::hasAccessToken()
{
    auto self = shared_from_this();
    const std::optional<QString> token = co_await d->storage.read(AppStorage::accessTokenKey);
    co_return token && !token->isEmpty();
}

QCoro::Task<void> ExpressApiRepository::handleUnauthorized()
{
    d->renewedFrom.clear();
    d->renewedTo.clear();
    // The notifier fires even when the key store refuses a deletion: the session is over either way.
    const QStringList keys = {AppStorage::accessTokenKey, AppStorage::refreshTokenKey};
    for (const QString &key : keys) {
        try {
            co_await d->storage.remove(key);
        } catch (const std::exception &error) {
            logger().error(QStringLiteral("Failed to delete ") + key + QStringLiteral(": ") +
                               QString::fromUtf8(error.what()),
                           QString::fromUtf8(error.what()), currentStackTrace());
        }
    }
    UnauthorizedNotifier::notify();
}

QCoro::Task<std::optional<QString>>
ExpressApiRepository::accessTokenUnlessSignedOut(std::optional<std::chrono::milliseconds> within)
{
    QCoro::Task<std::optional<QString>> reading = within ? d->storage.readWithin(AppStorage::accessTokenKey, *within)
                                                         : d->storage.read(AppStorage::accessTokenKey);
    const std::optional<QString> stored = co_await std::move(reading);
    if (!stored || stored->isEmpty()) {
        co_await handleUnauthorized();
        co_return std::nullopt;
    }
    if (isTokenExpired(*stored)) {
        QString renewed = co_await renewedAccessToken(*stored);
        co_return renewed;
    }
    co_return *stored;
}

QCoro::Task<QString> ExpressApiRepository::validAccessToken()
{
    std::optional<QString> token = co_await accessTokenUnlessSignedOut();
    if (!token)
        throw noStoredSession();
    co_return std::move(*token);
}

QCoro::Task<QString> ExpressApiRepository::renewedAccessToken(QString refused)
{
    auto self = shared_from_this();
    auto usable = [&refused](const QString &token) {
        return !token.isEmpty() && token != refused && !isTokenExpired(token);
    };
    if (!refused.isEmpty() && refused == d->renewedFrom && usable(d->renewedTo))
        co_return QString(d->renewedTo);
    if (!d->pendingRefresh) {
        const std::optional<QString> stored = co_await d->storage.read(AppStorage::accessTokenKey);
        // A renewal may have finished or started while the key store answered.
        if (!refused.isEmpty() && refused == d->renewedFrom && usable(d->renewedTo))
            co_return QString(d->renewedTo);
        if (!d->pendingRefresh && stored && usable(*stored))
            co_return *stored;
    }
    QString renewed = co_await refreshAccessToken();
    co_return renewed;
}

QCoro::Task<QString> ExpressApiRepository::renewTokens()
{
    const std::optional<QString> replaced = co_await d->storage.read(AppStorage::accessTokenKey);
    const std::optional<QString> refreshToken = co_await d->storage.read(AppStorage::refreshTokenKey);
    if (!refreshToken || refreshToken->isEmpty())
        throw UnauthorizedError(QStringLiteral("No refresh token found"));
    // Built outside the co_await: GCC cannot keep brace-initialised lists in a coroutine frame.
    ApiRequestOptions options;
    options.headers.append({QByteArrayLiteral("cookie"), QByteArrayLiteral("refreshToken=") + refreshToken->toUtf8()});
    const Json answer = co_await apiRequestSingle(RequestType::post, QStringLiteral("/auth/refresh"), options);
    auto token = [&](const char *key) {
        const auto found = answer.find(key);
        if (found == answer.end() || !found->is_string() || found->get<std::string>().empty())
            return QString();
        return QString::fromStdString(found->get<std::string>());
    };
    const QString access = token("access_token");
    if (access.isEmpty())
        throw UnauthorizedError(
            QStringLiteral("Failed to refresh access token: Access token is missing in the response"));
    const QString refresh = token("refresh_token");
    if (refresh.isEmpty())
        throw UnauthorizedError(
            QStringLiteral("Failed to refresh access token: Refresh token is missing in the response"));
    co_await d->storage.write(AppStorage::accessTokenKey, access);
    co_await d->storage.write(AppStorage::refreshTokenKey, refresh);
    d->renewedFrom = replaced.value_or(QString());
    d->renewedTo = access;
    co_return access;
}

QCoro::Task<QString> ExpressApiRepository::refreshAccessToken()
{
    auto self = shared_from_this();
    // A plain local, not one declared in the if: GCC 12 loses those across a suspension.
    const std::shared_ptr<PendingRefresh> running = d->pendingRefresh;
    if (running) {
        if (!running->finished)
            co_await qCoro(running.get(), &PendingRefresh::completed);
        if (running->error)
            std::rethrow_exception(running->error);
        // A copy: QCoro moves from a non-const lvalue that is co_returned, and others still read it.
        co_return QString(running->token);
    }

    const auto pending = std::make_shared<PendingRefresh>();
    d->pendingRefresh = pending;
    bool endSession = false;
    try {
        const QString token = co_await renewTokens();
        pending->token = token;
    } catch (const UnauthorizedError &) {
        pending->error = std::current_exception();
        endSession = true;
    } catch (...) {
        // Network down, server error, unreadable answer, key store failure: the tokens stay and the
        // next caller starts a fresh renewal.
        pending->error = std::current_exception();
    }
    if (endSession)
        co_await handleUnauthorized();
    if (d->pendingRefresh == pending)
        d->pendingRefresh.reset();
    pending->complete();
    if (pending->error)
        std::rethrow_exception(pending->error);
    co_return QString(pending->token);
}

// --- authenticated forms ----------------------------------------------------------------------------------

QCoro::Task<RawResponse> ExpressApiRepository::authenticatedApiRequestRaw(RequestType method, QString path,
                                                                          ApiRequestOptions options)
{
    auto self = shared_from_this();
    // Pending from before a renewal of the token through the resend after a refusal: one write.
    PendingWork::Ticket write = beginWrite(method, path);
    QCoro::Task<RawResponse> send = authenticatedOnce(method, path, std::move(options));
    co_return co_await answeredAsOneWrite(std::move(write), std::move(send));
}

QCoro::Task<RawResponse> ExpressApiRepository::authenticatedOnce(RequestType method, QString path,
                                                                 ApiRequestOptions options)
{
    auto self = shared_from_this();
    QString token = co_await validAccessToken();
    RawResponse response =
        co_await authenticatedRequestWith(std::move(token), method, std::move(path), std::move(options));
    co_return response;
}

QCoro::Task<RawResponse> ExpressApiRepository::authenticatedRequestWith(QString token, RequestType method, QString path,
                                                                        ApiRequestOptions options)
{
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        // Named, not a temporary inside `co_return co_await`: GCC 12 destroys such a temporary twice,
        // which corrupts requests with a body.
        ApiRequestOptions sent = withToken(options, options.accessTokenOverride.value_or(token));
        RawResponse response = co_await requestOnce(method, path, std::move(sent));
        co_return response;
    } catch (const UnauthorizedError &) {
        if (options.ignore401)
            throw;
        failure = std::current_exception();
    }

    // One renewal and one resend, always with the stored token (never the override). A renewal that
    // another caller made meanwhile counts as this one.
    failure = nullptr;
    try {
        const QString renewed = co_await renewedAccessToken(token);
        ApiRequestOptions sent = withToken(options, renewed);
        RawResponse response = co_await requestOnce(method, path, std::move(sent));
        co_return response;
    } catch (const UnauthorizedError &) {
        failure = std::current_exception();
    }
    co_await handleUnauthorized();
    std::rethrow_exception(failure);
}

QCoro::Task<Json> ExpressApiRepository::singleVia(RawSender sendRaw, RequestType method, QString path,
                                                  ApiRequestOptions options)
{
    auto self = shared_from_this();
    if (method == RequestType::delete_) {
        // The answer's body does not matter for a deletion, not even whether it is JSON.
        co_await (this->*sendRaw)(method, std::move(path), std::move(options));
        co_return Json::object();
    }
    Json result = co_await decodedVia(sendRaw, method, std::move(path), std::move(options));
    co_return requireSingle(std::move(result));
}

QCoro::Task<Json> ExpressApiRepository::authenticatedApiRequest(RequestType method, QString path,
                                                                ApiRequestOptions options)
{
    return decodedVia(&ExpressApiRepository::authenticatedApiRequestRaw, method, std::move(path), std::move(options));
}

QCoro::Task<Json> ExpressApiRepository::authenticatedApiRequestSingle(RequestType method, QString path,
                                                                      ApiRequestOptions options)
{
    return singleVia(&ExpressApiRepository::authenticatedApiRequestRaw, method, std::move(path), std::move(options));
}

QCoro::Task<ListResponse> ExpressApiRepository::authenticatedApiRequestList(QString path, ApiRequestOptions options)
{
    return listVia(&ExpressApiRepository::authenticatedApiRequestRaw, std::move(path), std::move(options));
}

QCoro::Task<ExpressApiRepository::SessionAnswer>
ExpressApiRepository::authenticatedApiRequestUnlessSignedOut(RequestType method, QString path,
                                                             ApiRequestOptions options)
{
    auto self = shared_from_this();
    PendingWork::Ticket write = beginWrite(method, path);
    std::optional<QString> token;
    std::optional<RawResponse> answer;
    std::exception_ptr failure;
    try {
        token = co_await accessTokenUnlessSignedOut(options.storedTokenWithin);
        if (token)
            answer = co_await authenticatedRequestWith(std::move(*token), method, std::move(path), std::move(options));
    } catch (const std::exception &error) {
        write.setOutcome(shownFailureText(error), true);
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!answer) {
        UnauthorizedError refusal = noStoredSession();
        write.setOutcome(shownFailureText(refusal), true);
        co_return SessionAnswer(std::move(refusal));
    }
    co_return SessionAnswer(decodeResult(*answer));
}

QCoro::Task<ExpressApiRepository::SessionAnswer>
ExpressApiRepository::authenticatedApiRequestSingleUnlessSignedOut(RequestType method, QString path,
                                                                   ApiRequestOptions options)
{
    auto self = shared_from_this();
    SessionAnswer answer = co_await authenticatedApiRequestUnlessSignedOut(method, std::move(path), std::move(options));
    if (auto *result = std::get_if<Json>(&answer))
        *result = requireSingle(std::move(*result));
    co_return answer;
}

// --- optionally authenticated forms -----------------------------------------------------------------------

QCoro::Task<RawResponse> ExpressApiRepository::optionallyAuthenticatedApiRequestRaw(RequestType method, QString path,
                                                                                    ApiRequestOptions options)
{
    auto self = shared_from_this();
    PendingWork::Ticket write = beginWrite(method, path);
    std::optional<RawResponse> answer;
    std::exception_ptr failure;
    try {
        if (co_await hasAccessToken()) {
            try {
                answer = co_await authenticatedOnce(method, path, options);
            } catch (const UnauthorizedError &) {
                // The public form of the page still works without a session.
            }
        }
        if (!answer)
            answer = co_await requestOnce(method, path, options);
    } catch (const std::exception &error) {
        write.setOutcome(shownFailureText(error), true);
        failure = std::current_exception();
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return std::move(*answer);
}

QCoro::Task<Json> ExpressApiRepository::optionallyAuthenticatedApiRequest(RequestType method, QString path,
                                                                          ApiRequestOptions options)
{
    return decodedVia(&ExpressApiRepository::optionallyAuthenticatedApiRequestRaw, method, std::move(path),
                      std::move(options));
}

QCoro::Task<Json> ExpressApiRepository::optionallyAuthenticatedApiRequestSingle(RequestType method, QString path,
                                                                                ApiRequestOptions options)
{
    return singleVia(&ExpressApiRepository::optionallyAuthenticatedApiRequestRaw, method, std::move(path),
                     std::move(options));
}

QCoro::Task<ListResponse> ExpressApiRepository::optionallyAuthenticatedApiRequestList(QString path)
{
    return listVia(&ExpressApiRepository::optionallyAuthenticatedApiRequestRaw, std::move(path), {});
}

// --- files ------------------------------------------------------------------------------------------------

QCoro::Task<QString> ExpressApiRepository::getPdf(QString path, std::optional<Json> body,
                                                  std::optional<QString> accessTokenOverride)
{
    auto self = shared_from_this();
    const RequestType method = body ? RequestType::post : RequestType::get;
    ApiRequestOptions options;
    options.body = std::move(body);
    options.accessTokenOverride = std::move(accessTokenOverride);
    const RawResponse response = co_await authenticatedApiRequestRaw(method, std::move(path), options);
    const QString fileName = pdfFileName(response.header("content-disposition"));
    QString saved = co_await saveDocument(response.body, fileName, false);
    co_return saved;
}

QString ExpressApiRepository::pdfFileName(const QByteArray &contentDisposition)
{
    const QString disposition = QString::fromUtf8(contentDisposition);
    const qsizetype nameAt = disposition.indexOf(QStringLiteral("filename="));
    if (nameAt < 0)
        return QStringLiteral("file.pdf");
    // The value ends at the next parameter; quotes around it are syntax, not part of the name.
    QString name = disposition.mid(nameAt + 9).section(u';', 0, 0).trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    // What is left came from the backend: no folders, nothing Windows refuses, ".pdf" at the end.
    return safeFileName(name, QStringLiteral(".pdf"));
}

QString ExpressApiRepository::imageMimeType(const QByteArray &bytes)
{
    const QByteArray head = bytes.left(32);
    if (head.startsWith("\x89PNG\r\n\x1a\n"))
        return QStringLiteral("image/png");
    if (head.startsWith("\xff\xd8\xff"))
        return QStringLiteral("image/jpeg");
    if (head.startsWith("GIF87a") || head.startsWith("GIF89a"))
        return QStringLiteral("image/gif");
    if (head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    if (head.startsWith("BM") && head.size() >= 14)
        return QStringLiteral("image/bmp");
    if (head.startsWith(QByteArray("II*\0", 4)) || head.startsWith(QByteArray("MM\0*", 4)))
        return QStringLiteral("image/tiff");
    if (head.mid(4, 4) == "ftyp") {
        const QByteArray brand = head.mid(8, 4);
        if (brand == "avif" || brand == "avis")
            return QStringLiteral("image/avif");
        if (brand == "heic" || brand == "heix" || brand == "heim" || brand == "heis")
            return QStringLiteral("image/heic");
        if (brand == "mif1" || brand == "msf1")
            return QStringLiteral("image/heif");
    }
    return {};
}

QCoro::Task<QString> ExpressApiRepository::uploadImage(QString kind, QByteArray bytes)
{
    const QString urlPath = u'/' + kind + QStringLiteral("/file-upload-url");
    const QString mimeType = imageMimeType(bytes);
    const std::shared_ptr<ExpressApiRepository> self = shared_from_this();
    co_return co_await uploadThroughPresignedUrl(self, urlPath, std::move(bytes), mimeType);
}

QCoro::Task<void> ExpressApiRepository::uploadFile(QUrl uploadUrl, QByteArray bytes, QString contentType)
{
    auto self = shared_from_this();
    // Failed until the storage answered that it took the file.
    PendingWork::Ticket write =
        PendingWork::instance().begin(PendingKind::write, QStringLiteral("Datei wird hochgeladen"));
    write.setOutcome(QStringLiteral("Die Datei konnte nicht hochgeladen werden."), true);
    HeaderList headers;
    headers.append({QByteArrayLiteral("Content-Type"), contentType.toUtf8()});
    const RawResponse response = co_await send(RequestType::put, uploadUrl, bytes, headers);
    if (isResponseOk(response.statusCode)) {
        write.setOutcome({});
        co_return;
    }
    if (response.statusCode == 401)
        co_await handleUnauthorized();
    // A body that is no JSON fails with the decoder's error.
    const Json body = parseJsonText(decodeBodyText(response.body, response.header("content-type")));
    std::rethrow_exception(errorFromObject(response.statusCode, body.is_object() ? body : Json::object()));
}

QCoro::Task<void> ExpressApiRepository::authenticatedMultipartUpload(QString path, std::optional<QByteArray> bytes,
                                                                     QString fileName,
                                                                     QList<QPair<QString, QString>> fields)
{
    auto self = shared_from_this();
    // Failed until the backend answered that it took the upload.
    PendingWork::Ticket write = beginWrite(RequestType::post, path);
    write.setOutcome(QStringLiteral("Die Datei konnte nicht hochgeladen werden."), true);
    QString token = co_await validAccessToken();
    const QUrl url(m_baseUrl + path);

    // Built here rather than by QHttpMultiPart, whose body Qt could rewind and send a second time.
    const QByteArray boundary = QByteArrayLiteral("morvantis-") + QUuid::createUuid().toByteArray(QUuid::Id128);
    QByteArray multipartBody;
    auto startPart = [&] {
        multipartBody += QByteArrayLiteral("--") + boundary + QByteArrayLiteral("\r\n");
    };
    for (const auto &[name, value] : fields) {
        startPart();
        multipartBody += QStringLiteral("Content-Disposition: form-data; name=\"%1\"\r\n\r\n").arg(name).toUtf8();
        multipartBody += value.toUtf8() + QByteArrayLiteral("\r\n");
    }
    if (bytes) {
        QString quotedName = fileName;
        quotedName.replace(u'"', QStringLiteral("\\\""));
        startPart();
        multipartBody += QByteArrayLiteral("Content-Type: application/octet-stream\r\n");
        multipartBody += QStringLiteral("Content-Disposition: form-data; name=\"file\"; filename=\"%1\"\r\n\r\n")
                             .arg(quotedName)
                             .toUtf8();
        multipartBody += *bytes + QByteArrayLiteral("\r\n");
    }
    multipartBody += QByteArrayLiteral("--") + boundary + QByteArrayLiteral("--\r\n");

    auto post = [&](const QString &bearerToken) -> QCoro::Task<RawResponse> {
        logger().info(QStringLiteral("Sending multipart request to ") + redactUrl(url));
        HeaderList headers;
        headers.append({QByteArrayLiteral("Authorization"), bearer(bearerToken)});
        headers.append(
            {QByteArrayLiteral("Content-Type"), QByteArrayLiteral("multipart/form-data; boundary=") + boundary});
        RawResponse answer = co_await send(RequestType::post, url, multipartBody, headers);
        co_return answer;
    };

    RawResponse response = co_await post(token);
    if (response.statusCode == 401) {
        std::exception_ptr failure;
        try {
            token = co_await renewedAccessToken(token);
        } catch (const UnauthorizedError &) {
            failure = std::current_exception();
        }
        if (failure) {
            co_await handleUnauthorized();
            std::rethrow_exception(failure);
        }
        response = co_await post(token);
    }
    if (isResponseOk(response.statusCode)) {
        write.setOutcome({});
        co_return;
    }
    if (response.statusCode == 401)
        co_await handleUnauthorized();
    const QString text = decodeBodyText(response.body, response.header("content-type"));
    Json body;
    try {
        body = parseJsonText(text);
    } catch (const FormatError &) {
        body = nullptr;
    }
    if (!body.is_object())
        throw NoResponseError(QStringLiteral("Failed to decode upload response"),
                              decodeContext(response.statusCode, text));
    std::rethrow_exception(errorFromObject(response.statusCode, body));
}

QString ExpressApiRepository::csvFileName(const QString &kind, const QList<QPair<QString, QString>> &queryParameters,
                                          const QDateTime &now)
{
    QString name = kind + u'_' + now.toString(QStringLiteral("yyyy-MM-dd_HH:mm:ss.zzz")) + u'_';
    if (!queryParameters.isEmpty()) {
        QStringList pairs;
        for (const auto &[key, value] : queryParameters)
            pairs.append(key + u'-' + value);
        name += u'_' + pairs.join(u'_');
    }
    name.replace(u':', u'-');
    name.replace(u'.', u'-');
    return name + QStringLiteral(".csv");
}

QCoro::Task<QString> ExpressApiRepository::downloadAuthenticatedCsv(QString kind,
                                                                    QList<QPair<QString, QString>> queryParameters)
{
    auto self = shared_from_this();
    QString query;
    if (!queryParameters.isEmpty()) {
        QStringList pairs;
        for (const auto &[key, value] : queryParameters)
            pairs.append(QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'=' +
                         QString::fromLatin1(QUrl::toPercentEncoding(value)));
        query = u'?' + pairs.join(u'&');
    }
    ApiRequestOptions options;
    options.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("text/csv")});
    const RawResponse response =
        co_await authenticatedApiRequestRaw(RequestType::get, QStringLiteral("/exports/csv/") + kind + query, options);
    const QString fileName = csvFileName(kind, queryParameters, QDateTime::currentDateTime());
    QString saved = co_await saveBytesToFile(response.body, fileName);
    co_return saved;
}

#include "express_api_repository.moc"
