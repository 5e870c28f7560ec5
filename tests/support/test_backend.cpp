/*
 * Runs an in-memory HTTP and WebSocket server on the loopback address, with JSON collections,
 * signed tokens, uploads and generated PDF and CSV documents. One catch-all rule passes plain
 * requests to handle, which asks dispatch for an answer, applies after-handling faults and delays,
 * logs the request and lets send write, hold or drop the answer. dispatch tries the routes newest
 * first, then falls back to uploads, documents and collections. Changes made through createRecord,
 * updateRecord, upsertRecords and deleteRecord are published to subscribed sockets, while seed
 * stays silent.
 */
#include "support/test_backend.h"

#include <algorithm>
#include <map>
#include <string>

#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerRouterRule>
#include <QMessageAuthenticationCode>
#include <QPointer>
#include <QRandomGenerator>
#include <QRegularExpressionMatch>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>

#include "support/route_helpers.h"

namespace {

// Matches every request, so that one handler sees them all. A WebSocket upgrade is only handed to
// the socket server when a route took the request, hence a route rather than the missing handler.
class AnyRequestRule : public QHttpServerRouterRule {
public:
    using QHttpServerRouterRule::QHttpServerRouterRule;

protected:
    bool matches(const QHttpServerRequest &, QRegularExpressionMatch *) const override { return true; }
};

// A request without the header gives an empty value here, which compares unequal and so counts as
// plain HTTP.
bool isWebSocketUpgrade(const QHttpServerRequest &request)
{
    return request.value("upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

const QString uploadsSegment = QStringLiteral("uploads");
// Built from uploadsSegment, so it must stay below it: globals in one file are initialised from
// top to bottom.
const QString uploadsPrefix = u'/' + uploadsSegment + u'/';

// The list lives inside a function so that it is built on first use. Registrations run while other
// files' globals are being initialised, possibly before the globals of this one.
std::vector<std::pair<std::string, TestBackendExtension>> &extensionRegistry()
{
    static std::vector<std::pair<std::string, TestBackendExtension>> registry;
    return registry;
}

// Gives the text that Route::method and the request log are compared with. A method outside the
// list becomes "UNKNOWN", which a "*" route still takes and which the collection handler answers
// with 405.
QByteArray methodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        return "UNKNOWN";
    }
}

// Splits before decoding, so an escaped slash stays inside its segment: "/jobs/a%2Fb" gives "jobs"
// and "a/b", not three segments. Empty parts are dropped, so doubled or trailing slashes make no
// difference.
QStringList decodedSegments(const QString &encodedPath)
{
    QStringList segments;
    for (const QString &segment : encodedPath.split(u'/', Qt::SkipEmptyParts))
        segments.append(QUrl::fromPercentEncoding(segment.toUtf8()));
    return segments;
}

// The URL-safe alphabet without padding, as JWT parts need it. Signatures in this form can also
// stand in a query string without further escaping.
QString base64Url(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString toQString(const std::string &text)
{
    return QString::fromStdString(text);
}

// The text a record value is compared and searched by.
QString valueText(const Json &value)
{
    // dump() would put quotes round a string, and then an id such as RE-1 would no longer equal
    // the text from the URL. Numbers take the dump() way, so 7 and "7" both give the text 7.
    if (value.is_string())
        return toQString(value.get<std::string>());
    return toQString(value.dump());
}

// Searches nested objects and arrays down to their plain values. Field names are not searched,
// because iterating a JSON object yields its values.
bool containsText(const Json &value, const QString &needle)
{
    if (value.is_object() || value.is_array()) {
        for (const Json &item : value)
            if (containsText(item, needle))
                return true;
        return false;
    }
    // Without this check a search for "null" or "ul" would hit empty fields, as dump() writes them
    // as the word null.
    if (value.is_null())
        return false;
    return valueText(value).contains(needle, Qt::CaseInsensitive);
}

QString cookieValue(const QByteArray &cookieHeader, const QByteArray &name)
{
    for (const QByteArray &pair : cookieHeader.split(';')) {
        const QByteArray trimmed = pair.trimmed();
        const qsizetype equals = trimmed.indexOf('=');
        // The position must be above zero, so a pair without a name or without an equals sign is
        // passed over. The value starts after the first equals sign and may contain more of them.
        if (equals > 0 && trimmed.left(equals) == name)
            return QString::fromUtf8(trimmed.mid(equals + 1));
    }
    return {};
}

// Quotes a field when it holds the separator, a quote or a line break, and doubles the quotes
// inside: a"b;c becomes "a""b;c". Null becomes an empty field.
QByteArray csvValue(const Json &value)
{
    QString text = value.is_null() ? QString() : valueText(value);
    if (text.contains(u';') || text.contains(u'"') || text.contains(u'\n') || text.contains(u'\r'))
        text = u'"' + text.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return text.toUtf8();
}

} // namespace

// Meant to be built as a global object. It just stores the extension; the TestBackend constructor
// runs the stored ones later, once for each backend it sets up.
TestBackendExtensionRegistration::TestBackendExtensionRegistration(const char *name, TestBackendExtension extension)
{
    extensionRegistry().emplace_back(name, std::move(extension));
}

// Header names are compared without regard to case. The first match wins when a name occurs twice,
// and a missing header gives the same empty result as an empty one; hasHeader tells the two apart.
QByteArray BackendRequest::header(const QByteArray &name) const
{
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool BackendRequest::hasHeader(const QByteArray &name) const
{
    return std::any_of(headers.cbegin(), headers.cend(),
                       [&](const auto &header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
}

QString BackendRequest::queryValue(const QString &key) const
{
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

// Throws when the body is not valid JSON. Inside a route handler the exception reaches handle,
// which turns it into a 500 answer.
Json BackendRequest::json() const
{
    return Json::parse(body.constBegin(), body.constEnd());
}

// Cuts the body at the boundary named in the content type. The result is empty when the request is
// not multipart or names no boundary, and a part without a closing delimiter ends the parsing with
// the parts found so far.
QList<MultipartPart> BackendRequest::multipartParts() const
{
    const QByteArray contentType = header("content-type");
    const qsizetype boundaryAt = contentType.indexOf("boundary=");
    if (!contentType.startsWith("multipart/form-data") || boundaryAt < 0)
        return {};
    // The 9 is the length of "boundary=". Further parameters after a semicolon are cut off before
    // the optional quotes are removed.
    QByteArray boundary = contentType.mid(boundaryAt + 9).split(';').first().trimmed();
    if (boundary.startsWith('"') && boundary.endsWith('"'))
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "--" + boundary;

    QList<MultipartPart> parts;
    qsizetype position = body.indexOf(delimiter);
    while (position >= 0) {
        position += delimiter.size();
        // Two dashes right after the delimiter mark the end of the whole body.
        if (body.mid(position, 2) == "--")
            break;
        position += 2; // CR LF after the delimiter
        const qsizetype headersEnd = body.indexOf("\r\n\r\n", position);
        // The line break before a delimiter belongs to the delimiter, not to the data. Searching
        // for both together keeps it out of the part, while line breaks within the data survive.
        const qsizetype next = body.indexOf(QByteArray("\r\n" + delimiter), position);
        if (headersEnd < 0 || next < 0)
            break;
        MultipartPart part;
        for (const QByteArray &line : body.mid(position, headersEnd - position).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            if (trimmed.toLower().startsWith("content-type:")) {
                part.contentType = trimmed.mid(13).trimmed();
            } else if (trimmed.toLower().startsWith("content-disposition:")) {
                for (const QByteArray &attribute : trimmed.split(';')) {
                    const QByteArray item = attribute.trimmed();
                    auto unquote = [](QByteArray value) {
                        if (value.startsWith('"') && value.endsWith('"'))
                            value = value.mid(1, value.size() - 2);
                        return QString::fromUtf8(value);
                    };
                    if (item.startsWith("name="))
                        part.name = unquote(item.mid(5));
                    else if (item.startsWith("filename="))
                        part.fileName = unquote(item.mid(9));
                }
            }
        }
        // The 4 skips the blank line that ends the part's headers. With headersEnd at 100 and next
        // at 150, the data starts at 104 and is 46 bytes long.
        part.data = body.mid(headersEnd + 4, next - headersEnd - 4);
        parts.append(part);
        // Steps over the line break only, so that position stands on the delimiter again, as it
        // did when the loop began.
        position = next + 2;
    }
    return parts;
}

BackendResponse BackendResponse::json(const Json &value, int status)
{
    BackendResponse response;
    response.status = status;
    response.body = QByteArray::fromStdString(value.dump());
    response.headers = {{"Content-Type", "application/json; charset=utf-8"}};
    return response;
}

// The context key is left out when no context is given, so clients can tell a missing context from
// a null one.
BackendResponse BackendResponse::error(int status, const QString &errors, std::optional<Json> context)
{
    Json body = {{"errors", toStd(errors)}};
    if (context)
        body["context"] = *context;
    return json(body, status);
}

// An empty content type adds no header at all instead of an empty one.
BackendResponse BackendResponse::raw(int status, QByteArray body, QByteArray contentType)
{
    BackendResponse response;
    response.status = status;
    response.body = std::move(body);
    if (!contentType.isEmpty())
        response.headers = {{"Content-Type", contentType}};
    return response;
}

BackendResponse BackendResponse::empty(int status)
{
    BackendResponse response;
    response.status = status;
    return response;
}

BackendResponse BackendResponse::pdf(QByteArray bytes, const QString &fileName)
{
    BackendResponse response = raw(200, std::move(bytes), "application/pdf");
    response.headers.append({"Content-Disposition", "attachment; filename=\"" + fileName.toUtf8() + '"'});
    return response;
}

BackendResponse BackendResponse::csv(QByteArray bytes, const QString &fileName)
{
    BackendResponse response = raw(200, std::move(bytes), "text/csv; charset=utf-8");
    response.headers.append({"Content-Disposition", "attachment; filename=\"" + fileName.toUtf8() + '"'});
    return response;
}

// Carries no answer, just a kind that send acts on by aborting the connection. Its status and body
// are not used.
BackendResponse BackendResponse::dropConnection()
{
    BackendResponse response;
    response.kind = Kind::dropConnection;
    return response;
}

// Makes send keep the connection open without an answer until releaseHanging or the destructor
// deals with it.
BackendResponse BackendResponse::hang()
{
    BackendResponse response;
    response.kind = Kind::hang;
    return response;
}

// Works on a copy, so a prepared response can be reused with different delays. The new delay
// replaces an earlier one; adding up happens in handle.
BackendResponse BackendResponse::delayed(std::chrono::milliseconds delay) const
{
    BackendResponse response = *this;
    response.delay = delay;
    return response;
}

// Appends without looking for an existing header of that name, which allows repeated ones such as
// Set-Cookie.
BackendResponse BackendResponse::withHeader(QByteArray name, QByteArray value) const
{
    BackendResponse response = *this;
    response.headers.append({std::move(name), std::move(value)});
    return response;
}

// One unanswered request. It is shared through a shared_ptr because the responder can be moved but
// not copied, while timer callbacks and the hanging list need to hold on to it.
struct TestBackend::Pending {
    QHttpServerResponder responder;
    // Turns null by itself when the server deletes the socket, for instance after the client has
    // gone. Code that runs later must check it before touching the connection.
    QPointer<QTcpSocket> socket;
};

TestBackend::TestBackend(quint16 port, QObject *parent)
    : QObject(parent)
    , m_server(std::make_unique<QHttpServer>())
{
    // Eight words of 4 bytes give a 32-byte key. It is drawn anew for each backend, so a token
    // from one instance does not verify on another.
    for (int i = 0; i < 8; ++i) {
        const quint32 word = QRandomGenerator::system()->generate();
        m_secret.append(reinterpret_cast<const char *>(&word), sizeof(word));
    }
    m_server->route<AnyRequestRule>(QString(),
                                    [this](const QHttpServerRequest &request, QHttpServerResponder &&responder) {
                                        // Left unanswered: the server passes the connection on to acceptWebSockets.
                                        if (isWebSocketUpgrade(request))
                                            return;
                                        handle(request, std::move(responder));
                                    });
    // Connected before listen below, so that no upgrade can arrive without a receiver.
    connect(m_server.get(), &QHttpServer::newWebSocketConnection, this, &TestBackend::acceptWebSockets);

    // Keys the program addresses records by; a domain's extension may refine them.
    configureCollection(QStringLiteral("users"), {.idKey = QStringLiteral("email")});
    configureCollection(QStringLiteral("shops"), {.idKey = QStringLiteral("shop_number"), .integerIds = true});
    configureCollection(QStringLiteral("branches"), {.idKey = QStringLiteral("branch_number"), .integerIds = true});
    configureCollection(QStringLiteral("status"), {.idKey = QStringLiteral("status_index"), .integerIds = true});
    configureCollection(QStringLiteral("jobs"), {.idKey = QStringLiteral("job_number")});
    configureCollection(QStringLiteral("customers"), {.idKey = QStringLiteral("customer_number")});
    configureCollection(QStringLiteral("devices"), {.idKey = QStringLiteral("device_id")});
    configureCollection(QStringLiteral("errors"), {.idKey = QStringLiteral("error_index"), .integerIds = true});
    installBuiltInRoutes();
    // A copy, so sorting leaves the shared registry as it is. The extensions run after the
    // built-in routes are installed, and since dispatch goes from the newest route to the oldest,
    // their routes take precedence over the built-in ones.
    auto extensions = extensionRegistry();
    // The order in which globals of different files register is not fixed by the language. Sorting
    // by name makes route precedence the same in each build, and the stable sort keeps the
    // registration order for equal names.
    std::stable_sort(extensions.begin(), extensions.end(),
                     [](const auto &left, const auto &right) { return left.first < right.first; });
    for (const auto &[name, extension] : extensions)
        extension(*this);

    // Comes last, so the first request already finds the collections and routes in place. With
    // port 0 the system picks a free port, which port() then reports.
    m_server->listen(QHostAddress::LocalHost, port);
}

TestBackend::~TestBackend()
{
    // Clients waiting on a held answer see the connection close instead of waiting for ever.
    for (const auto &pending : m_hanging)
        if (pending->socket)
            pending->socket->abort();
    m_hanging.clear();
    for (const Socket &socket : m_sockets) {
        // Must come before abort, which can emit disconnected at once. The connected handler would
        // then erase entries from m_sockets while this loop walks over it.
        socket.socket->disconnect(this);
        socket.socket->abort();
    }
    m_sockets.clear();
    m_server.reset();
}

bool TestBackend::isListening() const
{
    return !m_server->serverPorts().isEmpty() && m_server->serverPorts().first() != 0;
}

// Gives 0 when the server is not bound. A caller that asked for port 0 learns the real number
// here, and origin() builds its address from it.
quint16 TestBackend::port() const
{
    const QList<quint16> ports = m_server->serverPorts();
    return ports.isEmpty() ? 0 : ports.first();
}

QString TestBackend::origin() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

QString TestBackend::baseUrl() const
{
    return origin() + apiRoot();
}

// --- accounts and tokens ---------------------------------------------------------------------------

void TestBackend::addAccount(const QString &email, const QString &password)
{
    // Stored in lower case because login looks the email up in lower case. Adding the same email
    // again replaces the password.
    m_passwords.insert(email.toLower(), password);
}

// Creates both the record and the login. The user must hold "email" as a string, otherwise at() or
// get() throws after the record has already been seeded.
void TestBackend::addUser(const Json &user, const QString &password)
{
    seed(QStringLiteral("users"), user);
    addAccount(toQString(user.at("email").get<std::string>()), password);
}

// Shared by access tokens and upload addresses. Both depend on m_secret, so changing how it is
// made affects the two alike.
QString TestBackend::signature(const QByteArray &data) const
{
    return base64Url(QMessageAuthenticationCode::hash(data, m_secret, QCryptographicHash::Sha256));
}

// Builds a JWT: encoded header, encoded payload, and a signature over both joined by a dot.
// Nothing is stored, so verifyAccessToken has to work from the token text alone. An expiry in the
// past is accepted, which gives a test an expired token with a valid signature.
QString TestBackend::makeAccessToken(const QString &email, const QDateTime &expiry) const
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    // A running number keeps two tokens of the same second apart.
    const Json payload = {{"sub", toStd(email)},
                          {"iat", now},
                          {"exp", expiry.toSecsSinceEpoch()},
                          {"jti", ++const_cast<TestBackend *>(this)->m_tokenCounter}};
    const QString head = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QString body = base64Url(QByteArray::fromStdString(payload.dump()));
    const QString signedPart = head + u'.' + body;
    return signedPart + u'.' + signature(signedPart.toLatin1());
}

// Affects tokens issued from now on, as the expiry is written into the token. A negative lifetime
// makes issueTokens hand out access tokens that have already expired.
void TestBackend::setAccessTokenLifetime(std::chrono::seconds lifetime)
{
    m_accessLifetime = lifetime;
}

// Yields the email from the token, or nothing when the form, signature, payload or expiry does not
// hold. HTTP requests and WebSocket connections both go through it.
std::optional<QString> TestBackend::verifyAccessToken(const QString &token) const
{
    const QStringList parts = token.split(u'.');
    // The signature is checked over the text as received, before the payload is decoded, so the
    // JSON needs no fixed key order or spacing.
    if (parts.size() != 3 || signature((parts[0] + u'.' + parts[1]).toLatin1()) != parts[2])
        return std::nullopt;
    const QByteArray payloadBytes =
        QByteArray::fromBase64(parts[1].toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    // The last argument switches exceptions off: bad JSON gives a discarded value, which
    // is_object() then rejects.
    const Json payload = Json::parse(payloadBytes.constBegin(), payloadBytes.constEnd(), nullptr, false);
    if (!payload.is_object() || !payload.contains("exp") || !payload.contains("sub"))
        return std::nullopt;
    // The expiry second itself still counts as valid. With exp 1000 the token passes at 1000 and
    // fails at 1001.
    if (QDateTime::currentSecsSinceEpoch() > payload["exp"].get<qint64>())
        return std::nullopt;
    return toQString(payload["sub"].get<std::string>());
}

TestBackend::Tokens TestBackend::issueTokens(const QString &email)
{
    Tokens tokens;
    tokens.accessToken = makeAccessToken(email, QDateTime::currentDateTimeUtc().addSecs(m_accessLifetime.count()));
    QByteArray random;
    // Six words of 4 bytes give 24 random bytes, or 48 hex characters. Unlike the access token,
    // this one means nothing by itself: it is valid as long as m_refreshTokens holds it.
    for (int i = 0; i < 6; ++i) {
        const quint32 word = QRandomGenerator::system()->generate();
        random.append(reinterpret_cast<const char *>(&word), sizeof(word));
    }
    tokens.refreshToken = QString::fromLatin1(random.toHex());
    m_refreshTokens.insert(tokens.refreshToken, email);
    return tokens;
}

bool TestBackend::isRefreshTokenValid(const QString &token) const
{
    return m_refreshTokens.contains(token);
}

// Access tokens already handed out keep working until they expire, since they are checked by
// signature and not against a list.
void TestBackend::revokeRefreshTokens()
{
    m_refreshTokens.clear();
}

// --- collections -------------------------------------------------------------------------------------

void TestBackend::configureCollection(const QString &name, CollectionConfig config)
{
    // Replaces the whole configuration instead of merging it, so an extension that refines a
    // collection must repeat the settings it wants to keep. Set the id key before seeding, because
    // the id counts of existing records are not worked out again.
    m_configs.insert(name, std::move(config));
}

CollectionConfig TestBackend::collectionConfig(const QString &name) const
{
    return m_configs.value(name);
}

// Creates the collection when it is unknown, after which resolveCollection and the CSV export see
// its name. Code that just reads uses recordsInPlace, which leaves the map alone.
TestBackend::Collection &TestBackend::collectionData(const QString &name)
{
    return m_collections[name];
}

// Ids are compared as text throughout, so an integer 7 in a record matches the "7" from a path.
// Empty text means the record has no id.
QString TestBackend::idText(const QString &collection, const Json &record) const
{
    const std::string key = toStd(collectionConfig(collection).idKey);
    if (!record.is_object() || !record.contains(key) || record[key].is_null())
        return {};
    return valueText(record[key]);
}

// Fills in an id when the key is missing, null or an empty string, and leaves a given id
// untouched. If nextId stands at 1 while "1" and "2" are taken, the record gets 3 and nextId moves
// on to 4.
void TestBackend::assignId(const QString &collection, Json &record)
{
    const CollectionConfig config = collectionConfig(collection);
    Collection &data = collectionData(collection);
    const std::string key = toStd(config.idKey);
    const bool missing = !record.contains(key) || record[key].is_null() ||
                         (record[key].is_string() && record[key].get<std::string>().empty());
    if (missing) {
        // Skip numbers already taken by seeded records.
        while (data.ids.contains(QString::number(data.nextId)))
            ++data.nextId;
        if (config.integerIds)
            record[key] = data.nextId;
        else
            record[key] = std::to_string(data.nextId);
        ++data.nextId;
    }
}

// Stores a record without publishing a change or running the onCreate and refuse hooks, which
// suits the state a test starts from. The returned copy includes the id that was assigned.
Json TestBackend::seed(const QString &collection, Json record)
{
    assignId(collection, record);
    Collection &data = collectionData(collection);
    // Must follow assignId, so that a newly given number is counted as taken.
    data.countId(idText(collection, record), 1);
    data.records.push_back(record);
    return record;
}

// Keeps the number of records for each id, because seeding does not forbid duplicates. With two
// records of id 7, deleting one leaves the count at 1, so assignId still treats 7 as taken.
void TestBackend::Collection::countId(const QString &id, int change)
{
    if (id.isEmpty())
        return;
    const int count = ids.value(id) + change;
    if (count > 0)
        ids.insert(id, count);
    else
        ids.remove(id);
}

void TestBackend::seedMany(const QString &collection, const std::vector<Json> &records)
{
    for (const Json &record : records)
        seed(collection, record);
}

std::vector<Json> TestBackend::records(const QString &collection) const
{
    return recordsInPlace(collection);
}

// Avoids copying the records and gives a shared empty list for an unknown collection. The
// reference can go stale as soon as the collection grows or is removed, so take it for a short
// read; records() hands out a copy instead.
const std::vector<Json> &TestBackend::recordsInPlace(const QString &collection) const
{
    static const std::vector<Json> none;
    const auto found = m_collections.constFind(collection);
    return found == m_collections.constEnd() ? none : found->records;
}

// A linear search that returns a copy of the first match. Changing the copy does not change the
// stored record.
std::optional<Json> TestBackend::record(const QString &collection, const QString &id) const
{
    for (const Json &candidate : recordsInPlace(collection))
        if (idText(collection, candidate) == id)
            return candidate;
    return std::nullopt;
}

// Drops the id counts and the running number together with the records, so numbering starts
// afresh. The configuration stays, and no delete events are published.
void TestBackend::clearCollection(const QString &collection)
{
    m_collections.remove(collection);
}

// Holds the reason when the collection's refuse hook turns a record down; no value means it is
// accepted. handleCollection asks before it creates or updates, whereas createRecord and
// updateRecord themselves do not, so direct calls skip the hook.
std::optional<QString> TestBackend::refusal(const QString &collection, const Json &record) const
{
    const CollectionConfig config = collectionConfig(collection);
    return config.refuse ? config.refuse(record) : std::nullopt;
}

Json TestBackend::createRecord(const QString &collection, Json record)
{
    const CollectionConfig config = collectionConfig(collection);
    // Runs before the id is assigned, so the hook can set an id of its own or fill in defaults
    // that are then stored and published.
    if (config.onCreate)
        config.onCreate(record);
    record = seed(collection, std::move(record));
    publishChange(collection, QStringLiteral("create"), record);
    return record;
}

// Changes the first record with this id and returns it as stored, or nothing when there is none.
// Only top-level keys are merged: a nested object in the changes replaces the stored one as a
// whole.
std::optional<Json> TestBackend::updateRecord(const QString &collection, const QString &id, const Json &changes)
{
    for (Json &existing : collectionData(collection).records) {
        if (idText(collection, existing) != id)
            continue;
        mergeChanges(existing, changes);
        // The changes may contain a new id, so the old one is counted down and whatever the record
        // holds now is counted up. If the id stayed the same, the two calls cancel out.
        collectionData(collection).countId(id, -1);
        collectionData(collection).countId(idText(collection, existing), 1);
        publishChange(collection, QStringLiteral("update"), existing);
        return existing;
    }
    return std::nullopt;
}

// Keys the program does not send (read-only ones) survive an update.
void TestBackend::mergeChanges(Json &stored, const Json &changes)
{
    for (const auto &[key, value] : changes.items())
        stored[key] = value;
}

// Creates or updates a batch and publishes one event for each record. The positions of existing
// ids are gathered once up front, which spares a search through the collection for each incoming
// record.
void TestBackend::upsertRecords(const QString &collection, const Json &records)
{
    const std::string idKey = collectionConfig(collection).idKey.toStdString();
    // Holds positions rather than pointers, because createRecord appends and may move the stored
    // records in memory. Where ids are duplicated, the last position wins.
    QHash<QString, std::size_t> places;
    {
        const std::vector<Json> &existing = recordsInPlace(collection);
        places.reserve(qsizetype(existing.size() + records.size()));
        for (std::size_t at = 0; at < existing.size(); ++at)
            places.insert(idText(collection, existing[at]), at);
    }
    for (const Json &record : records) {
        const Json id = record.value(idKey, Json());
        // A record without an id, or with a null one, is treated as new; createRecord then gives
        // it a number.
        const auto place = id.is_null() ? places.constEnd() : places.constFind(idText(collection, record));
        if (place == places.constEnd()) {
            const Json created = createRecord(collection, record);
            // The id is read from the created record, as the onCreate hook or assignId may have
            // set it. seed appends, so the position is the last one. A later record in the same
            // batch with this id then updates it.
            places.insert(idText(collection, created), collectionData(collection).records.size() - 1);
            continue;
        }
        Collection &data = collectionData(collection);
        Json &stored = data.records[*place];
        // The id counts need no change here: the record was found by its id text, so merging
        // leaves that text the same.
        mergeChanges(stored, record);
        publishChange(collection, QStringLiteral("update"), stored);
    }
}

// Removes the first record with this id and returns it, or nothing when there is none.
std::optional<Json> TestBackend::deleteRecord(const QString &collection, const QString &id)
{
    std::vector<Json> &records = collectionData(collection).records;
    for (auto it = records.begin(); it != records.end(); ++it) {
        if (idText(collection, *it) != id)
            continue;
        // Copied before the erase, which destroys the stored record; the event and the return
        // value both need it.
        Json removed = *it;
        records.erase(it);
        collectionData(collection).countId(id, -1);
        publishChange(collection, QStringLiteral("delete"), removed);
        return removed;
    }
    return std::nullopt;
}

// The collection name serves as the topic unless the configuration names another one.
void TestBackend::publishChange(const QString &collection, const QString &event, const Json &record)
{
    const QString topic = collectionConfig(collection).topic;
    publish(topic.isEmpty() ? collection : topic, event, record);
}

// The longest configured collection name that the path begins with, else the first segment.
QString TestBackend::resolveCollection(const QStringList &segments, QStringList *rest) const
{
    // Lets a collection name contain slashes. With "a/b" configured, the path a/b/7 is tried as
    // "a/b/7" and then "a/b", which leaves "7" as the rest. A single segment needs no check, as
    // the fallback below accepts it even when it is unknown.
    for (qsizetype length = segments.size(); length > 1; --length) {
        const QString name = segments.first(length).join(u'/');
        if (m_configs.contains(name) || m_collections.contains(name)) {
            *rest = segments.mid(length);
            return name;
        }
    }
    if (segments.isEmpty())
        return {};
    *rest = segments.mid(1);
    return segments.first();
}

// --- routes ------------------------------------------------------------------------------------------

int TestBackend::route(const QByteArray &method, const QString &pattern, RouteHandler handler, RouteOptions options)
{
    // Routes of the three kinds share one id counter, so removeRoute works for each of them. The
    // times option counts down with use: 0 means used up, and a negative number means no limit.
    const int id = m_nextRouteId++;
    m_routes.push_back({id, method, pattern.split(u'/', Qt::SkipEmptyParts), std::move(handler), options});
    return id;
}

// Compares segment by segment, where ":name" takes one segment and a final "*" takes the rest.
// params may be partly filled even when the result is false, so callers pass a fresh map for each
// route.
bool TestBackend::matches(const Route &route, const BackendRequest &request, QMap<QString, QString> *params)
{
    if (route.method != "*" && route.method != request.method)
        return false;
    // The presigned upload addresses lie outside the API root: only a pattern that names them answers them.
    const bool forUploads = !route.pattern.isEmpty() && route.pattern.first() == uploadsSegment;
    if (forUploads != request.outsideApi)
        return false;
    qsizetype index = 0;
    for (; index < route.pattern.size(); ++index) {
        const QString &part = route.pattern[index];
        if (part == u'*' && index == route.pattern.size() - 1) {
            params->insert(QStringLiteral("*"), request.segments.mid(index).join(u'/'));
            return true;
        }
        if (index >= request.segments.size())
            return false;
        if (part.startsWith(u':'))
            params->insert(part.mid(1), request.segments[index]);
        else if (part != request.segments[index])
            return false;
    }
    // The pattern is used up here, so a request with segments left over is longer than the pattern
    // and does not match.
    return index == request.segments.size();
}

// Adds a rule that slows matching requests down without answering them. dispatch passes over rules
// with a positive delay, and handle adds that delay to whatever answer was produced.
int TestBackend::delayRoute(const QByteArray &method, const QString &pattern, std::chrono::milliseconds delay,
                            int times)
{
    const int id = m_nextRouteId++;
    m_routes.push_back(
        {id, method, pattern.split(u'/', Qt::SkipEmptyParts), {}, {.requiresAuth = false, .times = times}, delay});
    return id;
}

// Replaces the answer after the request has been carried out normally. A POST, for example, still
// creates its record and publishes the event while the client sees the fault, as when a reply is
// lost on the way.
int TestBackend::faultAfterHandling(const QByteArray &method, const QString &pattern, BackendResponse fault, int times)
{
    const int id = m_nextRouteId++;
    m_routes.push_back({.id = id,
                        .method = method,
                        .pattern = pattern.split(u'/', Qt::SkipEmptyParts),
                        .handler = [fault](const BackendRequest &) { return fault; },
                        .options = {.requiresAuth = false, .times = times},
                        .afterHandling = true});
    return id;
}

// A canned answer that needs no sign-in. The request goes no further, so unlike faultAfterHandling
// nothing is stored or changed. Being the newest route, it wins over older ones until its times
// are used up.
int TestBackend::respond(const QByteArray &method, const QString &pattern, BackendResponse response, int times)
{
    return route(method, pattern, [response](const BackendRequest &) { return response; },
                 {.requiresAuth = false, .times = times});
}

void TestBackend::removeRoute(int id)
{
    std::erase_if(m_routes, [id](const Route &route) { return route.id == id; });
}

// The prefix is compared as plain text, so "/pub" also opens "/public". End it with a slash to
// limit it to one segment.
void TestBackend::addPublicPath(const QString &prefix)
{
    m_publicPaths.append(prefix);
}

QList<BackendRequest> TestBackend::requests() const
{
    return m_log;
}

// Matches the exact decoded path without the API root or the query. Requests outside the API root
// are logged with their full path instead.
QList<BackendRequest> TestBackend::requests(const QByteArray &method, const QString &path) const
{
    QList<BackendRequest> matching;
    for (const BackendRequest &request : m_log)
        if (request.method == method && request.path == path)
            matching.append(request);
    return matching;
}

int TestBackend::requestCount(const QByteArray &method, const QString &path) const
{
    return int(requests(method, path).size());
}

void TestBackend::clearRequests()
{
    m_log.clear();
}

// Counts the held requests whose client is still connected. Entries of clients that left stay in
// the list until releaseHanging or the destructor empties it.
int TestBackend::hangingCount() const
{
    return int(std::count_if(m_hanging.cbegin(), m_hanging.cend(),
                             [](const std::shared_ptr<Pending> &pending) { return !pending->socket.isNull(); }));
}

// Gives the same answer to the held requests. send passes over those whose connection is gone, and
// a delay or dropped connection in the response takes effect as usual.
void TestBackend::releaseHanging(const BackendResponse &response)
{
    std::vector<std::shared_ptr<Pending>> hanging;
    // Emptied before sending, so the loop walks a list that send cannot add to.
    hanging.swap(m_hanging);
    BackendResponse answer = response;
    // A hanging response would be put straight back into the list, so it is turned into a normal
    // answer.
    if (answer.kind == BackendResponse::Kind::hang)
        answer.kind = BackendResponse::Kind::answer;
    for (const auto &pending : hanging)
        send(pending, answer);
}

QMap<QString, TestBackend::StoredFile> TestBackend::uploadedFiles() const
{
    return m_files;
}

// --- request handling ----------------------------------------------------------------------------------

void TestBackend::handle(const QHttpServerRequest &request, QHttpServerResponder &&responder)
{
    // Read before the responder is moved into Pending, after which the local one must not be used.
    QTcpSocket *socket = responder.socket();
    auto pending = std::make_shared<Pending>(Pending{std::move(responder), socket});

    BackendRequest logged;
    logged.method = methodText(request.method());
    const QUrl url = request.url();
    logged.fullPath = url.path();
    // The encoded form is needed so that decodedSegments can tell an escaped slash from a
    // separator.
    const QString encodedPath = url.path(QUrl::FullyEncoded);
    const QString root = apiRoot();
    // The slash after the root matters: with a root of "/api", a path such as "/apix/jobs" must
    // not count as part of it.
    if (encodedPath == root || encodedPath.startsWith(root + u'/')) {
        logged.segments = decodedSegments(encodedPath.mid(root.size()));
        logged.path = u'/' + logged.segments.join(u'/');
    } else {
        logged.outsideApi = true;
        logged.segments = decodedSegments(encodedPath);
        logged.path = url.path();
    }
    logged.query = request.query();
    logged.headers = request.headers();
    logged.body = request.body();
    logged.receivedAt = QDateTime::currentDateTime();
    const QByteArray authorization = logged.header("authorization");
    // A missing or invalid token leaves the email empty. The request is not refused here, because
    // dispatch first has to find out whether its target needs a sign-in.
    if (authorization.startsWith("Bearer "))
        logged.userEmail = verifyAccessToken(QString::fromLatin1(authorization.mid(7))).value_or(QString());

    BackendResponse response;
    // Handlers may throw, for instance on bad JSON or a missing key. A 500 with the message lets
    // the test see the cause, and the exception does not escape into Qt's event handling.
    try {
        response = dispatch(logged);
    } catch (const std::exception &error) {
        response =
            BackendResponse::error(500, QStringLiteral("Test backend failure: ") + QString::fromUtf8(error.what()));
    }
    // Runs after dispatch, so the normal handling has already taken effect. The newest matching
    // fault is applied and the others keep their remaining times.
    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        QMap<QString, QString> ignored;
        if (it->afterHandling && it->options.times != 0 && matches(*it, logged, &ignored)) {
            // The delay of the replaced answer is kept and added to that of the fault: 200 ms and
            // 50 ms give 250 ms.
            const std::chrono::milliseconds delay = response.delay;
            response = it->handler(logged);
            response.delay += delay;
            if (it->options.times > 0)
                --it->options.times;
            break;
        }
    }
    // Unlike faults, matching delay rules add up, and each one uses up one of its times.
    for (Route &rule : m_routes) {
        QMap<QString, QString> ignored;
        if (rule.delay.count() > 0 && rule.options.times != 0 && matches(rule, logged, &ignored)) {
            response.delay += rule.delay;
            if (rule.options.times > 0)
                --rule.options.times;
        }
    }
    // Logged after dispatch, so the entry includes the route parameters, and a handler that reads
    // the log does not find its own request yet.
    m_log.append(logged);
    // Emitted before the answer is sent, so a request that is held, delayed or dropped is
    // announced as well.
    Q_EMIT requestReceived();
    send(pending, response);
}

// Chooses who answers: an explicit route first, then the upload address, document or collection
// handler. It writes the matched parameters into the request, which handle logs afterwards.
BackendResponse TestBackend::dispatch(BackendRequest &request)
{
    if (request.outsideApi && !request.path.startsWith(uploadsPrefix))
        return BackendResponse::error(404, QStringLiteral("Not found"));

    const bool isPublic = std::any_of(m_publicPaths.cbegin(), m_publicPaths.cend(),
                                      [&](const QString &prefix) { return request.path.startsWith(prefix); });
    const bool signedIn = !request.userEmail.isEmpty() || isPublic;
    const BackendResponse unauthorized = BackendResponse::error(401, QStringLiteral("Unauthorized"));

    for (auto it = m_routes.rbegin(); it != m_routes.rend(); ++it) {
        Route &route = *it;
        QMap<QString, QString> params;
        if (route.options.times == 0 || route.delay.count() > 0 || route.afterHandling ||
            !matches(route, request, &params))
            continue;
        // Checked before the times are counted down, so a refused request does not use up a
        // limited route. The search also ends here: an older open route with the same pattern is
        // not tried.
        if (route.options.requiresAuth && !signedIn)
            return unauthorized;
        if (route.options.times > 0)
            --route.options.times;
        request.params = params;
        return route.handler(request);
    }
    // Upload addresses skip the sign-in check below, as their PUT requests are checked by the
    // signature in the query.
    if (request.outsideApi)
        return handleUploadAddress(request);

    QStringList rest;
    const QString collection = resolveCollection(request.segments, &rest);
    // For an unknown collection the default configuration decides.
    if (!signedIn && collectionConfig(collection).requiresAuth)
        return unauthorized;
    const bool isDocument = std::any_of(request.segments.cbegin(), request.segments.cend(), [](const QString &segment) {
        return segment.endsWith(QStringLiteral("pdf"), Qt::CaseInsensitive);
    });
    if (isDocument)
        return handleDocument(request);
    return handleCollection(request);
}

// The REST behaviour for stored records. Without an id it lists or creates, with one it reads,
// changes or deletes, and other methods give 405. A list request for an unknown collection
// succeeds with no entities.
BackendResponse TestBackend::handleCollection(const BackendRequest &request)
{
    QStringList rest;
    const QString name = resolveCollection(request.segments, &rest);
    // One segment after the collection name is the id. Anything deeper needs a route of its own.
    if (name.isEmpty() || rest.size() > 1)
        return BackendResponse::error(404, QStringLiteral("Not found"));

    auto bodyObject = [&]() -> std::optional<Json> {
        const Json body = Json::parse(request.body.constBegin(), request.body.constEnd(), nullptr, false);
        if (!body.is_object())
            return std::nullopt;
        return body;
    };
    const BackendResponse invalidBody = BackendResponse::error(400, QStringLiteral("Invalid JSON body"));
    const BackendResponse notFound = BackendResponse::error(404, QStringLiteral("Record not found"));

    if (rest.isEmpty()) {
        if (request.method == "GET") {
            static const QStringList reserved = {QStringLiteral("take"),  QStringLiteral("skip"),
                                                 QStringLiteral("count"), QStringLiteral("offset"),
                                                 QStringLiteral("all"),   QStringLiteral("relations")};
            const std::vector<Json> &all = recordsInPlace(name);
            // A query key filters only when the records know it as a field.
            std::vector<std::pair<std::string, QString>> filters;
            for (const auto &[key, value] : request.query.queryItems(QUrl::FullyDecoded)) {
                if (reserved.contains(key))
                    continue;
                // Unknown keys are ignored rather than matching nothing. One record with the field
                // is enough to make it a filter, and records without the field are then left out.
                const std::string field = toStd(key);
                if (std::any_of(all.cbegin(), all.cend(), [&](const Json &record) { return record.contains(field); }))
                    filters.emplace_back(field, value);
            }
            // Pointers into the stored records, which spares copying them before paging. This
            // holds because nothing changes the collection until the answer is built.
            std::vector<const Json *> matching;
            const QString search = request.queryValue(QStringLiteral("all"));
            for (const Json &candidate : all) {
                if (!search.isEmpty() && !containsText(candidate, search))
                    continue;
                // A record must pass all filters, and the comparison is exact and case-sensitive,
                // unlike the search through "all".
                const bool keep = std::all_of(filters.cbegin(), filters.cend(), [&](const auto &filter) {
                    return candidate.contains(filter.first) && valueText(candidate[filter.first]) == filter.second;
                });
                if (keep)
                    matching.push_back(&candidate);
            }
            // Reads a number under either of two names, the first taking precedence. Text that is
            // not a number, or a negative one, gives the fallback.
            auto number = [&](const QString &first, const QString &second, qint64 fallback) {
                bool ok = false;
                QString text = request.queryValue(first);
                if (text.isEmpty())
                    text = request.queryValue(second);
                const qint64 value = text.toLongLong(&ok);
                return ok && value >= 0 ? value : fallback;
            };
            const qint64 total = qint64(matching.size());
            // Both values are clamped, so the loop below cannot run past the end. With 10 matches,
            // skip 8 and take 5 give the last 2; a skip of 20 becomes 10 and gives an empty page.
            const qint64 skip = std::min(number(QStringLiteral("skip"), QStringLiteral("offset"), 0), total);
            const qint64 take = std::min(number(QStringLiteral("take"), QStringLiteral("count"), total), total - skip);
            Json entities = Json::array();
            for (qint64 i = skip; i < skip + take; ++i)
                entities.push_back(*matching[size_t(i)]);
            // The count is the number of matches before paging, so a client can work out how many
            // pages there are.
            return BackendResponse::json({{"entities", entities}, {"count", total}});
        }
        if (request.method == "POST") {
            const std::optional<Json> body = bodyObject();
            if (!body)
                return invalidBody;
            if (const std::optional<QString> refused = refusal(name, *body))
                return BackendResponse::error(400, *refused);
            return BackendResponse::json(createRecord(name, *body), 201);
        }
        return BackendResponse::error(405, QStringLiteral("Method not allowed"));
    }

    const QString id = rest.first();
    if (request.method == "GET") {
        const std::optional<Json> found = record(name, id);
        return found ? BackendResponse::json(*found) : notFound;
    }
    if (request.method == "PUT" || request.method == "PATCH") {
        const std::optional<Json> body = bodyObject();
        if (!body)
            return invalidBody;
        // The hook sees just the sent changes, not the merged record, so it must cope with keys
        // that are missing.
        if (const std::optional<QString> refused = refusal(name, *body))
            return BackendResponse::error(400, *refused);
        const std::optional<Json> updated = updateRecord(name, id, *body);
        return updated ? BackendResponse::json(*updated) : notFound;
    }
    if (request.method == "DELETE") {
        const std::optional<Json> removed = deleteRecord(name, id);
        return removed ? BackendResponse::json(*removed) : notFound;
    }
    return BackendResponse::error(405, QStringLiteral("Method not allowed"));
}

// Any path with a segment ending in "pdf" ("/invoices/invoice-pdf/RE-1", "/jobs/7/pdf") is a document.
BackendResponse TestBackend::handleDocument(const BackendRequest &request)
{
    // Builds the file name from the path without the "pdf" endings: "/jobs/7/pdf" gives
    // "jobs-7.pdf", and "/invoices/invoice-pdf/RE-1" gives "invoices-invoice-RE-1.pdf". If nothing
    // remains, the name is "document.pdf".
    QStringList nameParts;
    for (const QString &segment : request.segments) {
        QString part = segment;
        if (part.endsWith(QStringLiteral("pdf"), Qt::CaseInsensitive))
            part.chop(3);
        while (part.endsWith(u'-') || part.endsWith(u'_'))
            part.chop(1);
        if (!part.isEmpty())
            nameParts.append(part);
    }
    const QString fileName = (nameParts.isEmpty() ? QStringLiteral("document") : nameParts.join(u'-')) + u".pdf";
    return BackendResponse::pdf(minimalPdf(QStringLiteral("Morvantis Testdokument ") + request.path), fileName);
}

// The "upload:" prefix keeps these signatures apart from token signatures made with the same key.
// The signed part of a token consists of Base64url text and a dot, so it cannot contain a colon.
QString TestBackend::presignedSignature(const QString &fileName) const
{
    return signature("upload:" + fileName.toUtf8());
}

// Plays the part of an object store: errors are XML instead of JSON, and a successful PUT has an
// empty body. The name is the path after the "uploads" segment and may contain slashes.
BackendResponse TestBackend::handleUploadAddress(const BackendRequest &request)
{
    const QString fileName = request.segments.mid(1).join(u'/');
    if (request.method == "PUT") {
        if (request.queryValue(QStringLiteral("X-Signature")) != presignedSignature(fileName))
            return BackendResponse::raw(403, "<Error>SignatureDoesNotMatch</Error>", "application/xml");
        // A second PUT under the same name replaces the file. The content type is kept so that a
        // GET can return it along with the bytes.
        m_files.insert(fileName, {request.body, request.header("content-type")});
        return BackendResponse::empty(200);
    }
    if (request.method == "GET") {
        const auto found = m_files.constFind(fileName);
        if (found == m_files.constEnd())
            return BackendResponse::raw(404, "<Error>NoSuchKey</Error>", "application/xml");
        return BackendResponse::raw(200, found->bytes, found->contentType);
    }
    return BackendResponse::raw(405, {}, {});
}

// The single way out for answers. The checks run in a fixed order: a gone client, then hanging,
// then the delay, then a dropped connection. A hanging response is therefore held without waiting
// for its delay, whereas a delayed drop waits first.
void TestBackend::send(std::shared_ptr<Pending> pending, BackendResponse response)
{
    if (!pending->socket)
        return;
    if (response.kind == BackendResponse::Kind::hang) {
        m_hanging.push_back(std::move(pending));
        return;
    }
    if (response.delay.count() > 0) {
        const std::chrono::milliseconds delay = response.delay;
        // Cleared because the timer calls send again with this response, which would otherwise
        // start a new timer each time. The second call also checks the socket again, as the client
        // may leave in the meantime.
        response.delay = std::chrono::milliseconds{0};
        QTimer::singleShot(delay, this, [this, pending, response] { send(pending, response); });
        return;
    }
    if (response.kind == BackendResponse::Kind::dropConnection) {
        // Closed from the event loop, after the server has finished with the request.
        QTimer::singleShot(0, this, [pending] {
            if (pending->socket)
                pending->socket->abort();
        });
        return;
    }
    // The status line has to be written before the headers, and the headers before the body.
    QHttpServerResponder &responder = pending->responder;
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(response.status));
    for (const auto &[name, value] : response.headers)
        responder.writeHeader(name, value);
    // Added here for each answer, so handlers should not set this header themselves.
    responder.writeHeader("Content-Length", QByteArray::number(response.body.size()));
    responder.writeBody(response.body);
}

void TestBackend::installBuiltInRoutes()
{
    const RouteOptions open{.requiresAuth = false};

    route(
        "POST", QStringLiteral("/auth/login"),
        [this](const BackendRequest &request) {
            const Json body = Json::parse(request.body.constBegin(), request.body.constEnd(), nullptr, false);
            if (!body.is_object() || !body.contains("email") || !body.contains("password") ||
                !body["email"].is_string() || !body["password"].is_string())
                return BackendResponse::error(400, QStringLiteral("E-Mail und Passwort werden benötigt"));
            const QString email = toQString(body["email"].get<std::string>());
            // Looked up in lower case, as addAccount stores it. The token carries the email as the
            // client typed it, which is why later comparisons with userEmail ignore case.
            const auto password = m_passwords.constFind(email.toLower());
            if (password == m_passwords.constEnd() || *password != toQString(body["password"].get<std::string>()))
                return BackendResponse::error(401, QStringLiteral("Invalid credentials"));
            const Tokens tokens = issueTokens(email);
            // The refresh token is sent twice, in the body and as a cookie. The refresh route
            // below reads the cookie only.
            return BackendResponse::json(
                       {{"access_token", toStd(tokens.accessToken)}, {"refresh_token", toStd(tokens.refreshToken)}})
                .withHeader("Set-Cookie", "refreshToken=" + tokens.refreshToken.toLatin1() + "; Path=/; HttpOnly");
        },
        open);

    route(
        "POST", QStringLiteral("/auth/refresh"),
        [this](const BackendRequest &request) {
            const QString token = cookieValue(request.header("cookie"), "refreshToken");
            const auto found = m_refreshTokens.constFind(token);
            if (token.isEmpty() || found == m_refreshTokens.constEnd())
                return BackendResponse::error(401, QStringLiteral("Invalid refresh token"));
            // Each refresh token is good for one refresh.
            const QString email = *found;
            // The email was copied out of the entry first, as the iterator is no longer valid
            // after the removal.
            m_refreshTokens.remove(token);
            const Tokens tokens = issueTokens(email);
            return BackendResponse::json(
                       {{"access_token", toStd(tokens.accessToken)}, {"refresh_token", toStd(tokens.refreshToken)}})
                .withHeader("Set-Cookie", "refreshToken=" + tokens.refreshToken.toLatin1() + "; Path=/; HttpOnly");
        },
        open);

    // Drops the refresh tokens of this user from other sessions too. The access token in use stays
    // valid until it expires.
    route("POST", QStringLiteral("/auth/logout"), [this](const BackendRequest &request) {
        for (auto it = m_refreshTokens.begin(); it != m_refreshTokens.end();) {
            if (it.value().compare(request.userEmail, Qt::CaseInsensitive) == 0)
                it = m_refreshTokens.erase(it);
            else
                ++it;
        }
        return BackendResponse::json({{"message", "Signed out"}});
    });

    // Needs a route of its own, since the collection handler would look for a user with the id
    // "current". An account made with addAccount alone has no record and gets 404.
    route("GET", QStringLiteral("/users/current"), [this](const BackendRequest &request) {
        for (const Json &user : recordsInPlace(QStringLiteral("users")))
            if (user.contains("email") && valueText(user["email"]).compare(request.userEmail, Qt::CaseInsensitive) == 0)
                return BackendResponse::json(user);
        return BackendResponse::error(404, QStringLiteral("User not found"));
    });

    route("GET", QStringLiteral("/:kind/file-upload-url"), [this](const BackendRequest &request) {
        // Made of the kind, the time in milliseconds and a counter. The log grows with each
        // handled request, which helps to keep apart two names made in the same millisecond.
        const QString fileName = request.params.value(QStringLiteral("kind")) + u'-' +
                                 QString::number(QDateTime::currentMSecsSinceEpoch()) + u'-' +
                                 QString::number(m_files.size() + m_log.size());
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("X-Expires"), QStringLiteral("900"));
        query.addQueryItem(QStringLiteral("X-Signature"), presignedSignature(fileName));
        QUrl url(origin() + uploadsPrefix + fileName);
        url.setQuery(query);
        return BackendResponse::json(
            {{"fileName", toStd(fileName)}, {"uploadUrl", toStd(url.toString(QUrl::FullyEncoded))}});
    });

    route("GET", QStringLiteral("/exports/csv/:kind"), [this](const BackendRequest &request) {
        const QString kind = request.params.value(QStringLiteral("kind"));
        QString collection = kind;
        const QString dashed = QString(kind).replace(u'_', u'-');
        // Tries several spellings of the name: "work_item" is looked up as "work_item",
        // "work_items", "work-items" and "work-item", and the first existing collection wins. If
        // none exists, the export holds just an empty header line.
        for (const QString &candidate : QStringList{kind, kind + u's', dashed + u's', dashed}) {
            if (m_collections.contains(candidate)) {
                collection = candidate;
                break;
            }
        }
        const std::vector<Json> &rows = recordsInPlace(collection);
        // Collects the columns over all rows, in the order they first appear, because records need
        // not share the same fields. Nested values do not create a column.
        QList<std::string> columns;
        for (const Json &row : rows)
            for (const auto &[key, value] : row.items())
                if (!value.is_object() && !value.is_array() && !columns.contains(key))
                    columns.append(key);
        QByteArrayList lines;
        QByteArrayList header;
        for (const std::string &column : columns)
            header.append(QByteArray::fromStdString(column));
        lines.append(header.join(';'));
        for (const Json &row : rows) {
            QByteArrayList values;
            // A missing field still adds an empty value, so that the later columns stay in line
            // with the header.
            for (const std::string &column : columns)
                values.append(row.contains(column) ? csvValue(row[column]) : QByteArray());
            lines.append(values.join(';'));
        }
        return BackendResponse::csv(lines.join("\r\n"), kind + QStringLiteral(".csv"));
    });
}

// --- WebSocket topics ------------------------------------------------------------------------------------

void TestBackend::acceptWebSockets()
{
    while (m_server->hasPendingWebSocketConnections()) {
        // The server hands over ownership, and the backend becomes the parent so that the socket
        // is freed with it at the latest.
        QWebSocket *socket = m_server->nextPendingWebSocketConnection().release();
        socket->setParent(this);
        // Counted before the token is checked, so refused connections show up in the count and in
        // the list of addresses.
        ++m_webSocketConnections;
        m_webSocketUrls.append(socket->requestUrl());
        const QString token =
            QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        const std::optional<QString> email = verifyAccessToken(token);
        if (!email) {
            // A refused socket never enters m_sockets, so it needs its own clean-up.
            // webSocketConnected is still emitted for it, which lets a test wait for the attempt.
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Invalid token"));
            Q_EMIT webSocketConnected();
            continue;
        }
        m_sockets.push_back({socket, *email, {}});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket](const QString &text) { handleFrame(socket, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            // The entry goes first, so that no frame is sent to a closed socket. deleteLater is
            // needed because the socket is still emitting this signal.
            std::erase_if(m_sockets, [socket](const Socket &entry) { return entry.socket == socket; });
            socket->deleteLater();
            Q_EMIT webSocketDisconnected();
        });
        Q_EMIT webSocketConnected();
    }
}

// Handles frames such as {"type":"subscribe","topics":["jobs"]}. Frames of another shape change
// nothing, but are recorded and announced like the rest.
void TestBackend::handleFrame(QWebSocket *socket, const QString &text)
{
    const std::string bytes = text.toStdString();
    // Text that is not JSON becomes a discarded value instead of an exception, and is recorded in
    // that form.
    const Json frame = Json::parse(bytes, nullptr, false);
    m_frames.append(frame);
    auto entry = std::find_if(m_sockets.begin(), m_sockets.end(),
                              [socket](const Socket &candidate) { return candidate.socket == socket; });
    if (entry != m_sockets.end() && frame.is_object() && frame.contains("topics") && frame["topics"].is_array()) {
        const std::string type = frame.value("type", std::string());
        for (const Json &topic : frame["topics"]) {
            if (!topic.is_string())
                continue;
            const QString name = toQString(topic.get<std::string>());
            // A topic is entered once for each socket, however often it is subscribed, so publish
            // sends a frame once and a single unsubscribe is enough.
            if (type == "subscribe" && !entry->topics.contains(name))
                entry->topics.append(name);
            else if (type == "unsubscribe")
                entry->topics.removeAll(name);
        }
    }
    Q_EMIT frameReceived();
}

// Sends to the sockets subscribed to exactly this topic. Without a subscriber the event is lost,
// as nothing is queued for later.
void TestBackend::publish(const QString &topic, const QString &event, const Json &data)
{
    const Json frame = {{"topic", toStd(topic)}, {"event", toStd(event)}, {"data", data}};
    const QString text = toQString(frame.dump());
    for (const Socket &socket : m_sockets)
        if (socket.topics.contains(topic))
            socket.socket->sendTextMessage(text);
}

// Goes to each accepted socket whatever its subscriptions, and the text is not checked, so a test
// can also send malformed frames.
void TestBackend::sendRawFrame(const QString &text)
{
    for (const Socket &socket : m_sockets)
        socket.socket->sendTextMessage(text);
}

void TestBackend::closeWebSockets(int code, const QString &reason)
{
    // Works on a copy, because closing may trigger the disconnected handler, which erases entries
    // from m_sockets and would upset the loop.
    const std::vector<Socket> sockets = m_sockets;
    for (const Socket &socket : sockets)
        socket.socket->close(static_cast<QWebSocketProtocol::CloseCode>(code), reason);
}

// Ends the connections without a closing handshake, so clients see a sudden loss instead of a code
// and reason. The list is copied for the same reason as in closeWebSockets.
void TestBackend::abortWebSockets()
{
    const std::vector<Socket> sockets = m_sockets;
    for (const Socket &socket : sockets)
        socket.socket->abort();
}

int TestBackend::openWebSocketCount() const
{
    return int(m_sockets.size());
}

// Counts the connections since the start, refused ones included, and does not go down when one
// closes. openWebSocketCount gives those that are accepted and still open.
int TestBackend::webSocketConnectionCount() const
{
    return m_webSocketConnections;
}

QList<QUrl> TestBackend::webSocketUrls() const
{
    return m_webSocketUrls;
}

QList<Json> TestBackend::receivedFrames() const
{
    return m_frames;
}

// The topics of the open sockets, without duplicates and sorted, so a test can compare the list
// whatever the order of subscribing.
QStringList TestBackend::subscribedTopics() const
{
    QStringList topics;
    for (const Socket &socket : m_sockets)
        for (const QString &topic : socket.topics)
            if (!topics.contains(topic))
                topics.append(topic);
    topics.sort();
    return topics;
}

// --- documents ---------------------------------------------------------------------------------------------

QByteArray TestBackend::minimalPdf(const QString &text)
{
    // Brackets and backslashes delimit or escape text in a PDF string, so "a(b)" must be written
    // as "a\(b\)". Characters that do not fit into one byte become a question mark.
    QByteArray escaped;
    for (const QChar character : text) {
        const char16_t unicode = character.unicode();
        const char latin1 = unicode < 256 ? char(unicode) : '?';
        if (latin1 == '(' || latin1 == ')' || latin1 == '\\')
            escaped.append('\\');
        escaped.append(latin1);
    }
    const QByteArray content = "BT /F1 14 Tf 56 780 Td (" + escaped + ") Tj ET";
    // The position in this list gives the object number, starting at 1, and entries such as "4 0
    // R" refer to it. Reordering the list means changing these references as well.
    const QByteArrayList objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Resources << /Font << /F1 5 0 R >> >> "
        "/Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding /WinAnsiEncoding >>",
    };
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (qsizetype i = 0; i < objects.size(); ++i) {
        // Taken before the object is appended, as the table below needs the byte where each object
        // begins.
        offsets.append(pdf.size());
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    // The table has one entry more than there are objects, because entry 0 is the fixed free one:
    // 5 objects give "0 6". An entry must be exactly 20 bytes long, which explains the zero
    // padding and the space before the line break.
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype offset : offsets)
        pdf += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the byte position of the table, so xref had to be noted before the table was
    // appended. A reader starts from this end of the file.
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}
