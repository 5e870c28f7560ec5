#pragma once

#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include "api_repository/api_error.h"
#include "api_repository/list_response.h"
#include "api_repository/request_type.h"
#include "core/storage/app_storage.h"

class QNetworkAccessManager;

// An HTTP answer as received: used where the caller needs headers or bytes (PDF, CSV, lists).
struct RawResponse {
    int statusCode = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray &name) const; // case-insensitive, empty when absent
};

// Named arguments of the request forms; unused fields keep their defaults.
struct ApiRequestOptions {
    std::optional<nlohmann::ordered_json> body = std::nullopt; // no body: GET sends none, others "null"
    QList<QPair<QByteArray, QByteArray>> headers = {};         // replace headers of the same name
    bool ignore401 = false;                                    // pass a 401 on at once, keep the tokens
    std::optional<QString> accessTokenOverride = std::nullopt; // the till's own session token
    // How long reading the stored token from the key store may take before the request fails with
    // SecureKeyStoreError; none: as long as the store takes.
    std::optional<std::chrono::milliseconds> storedTokenWithin = std::nullopt;
};

// Options carrying only a body. Build options through a function like this, never as a braced
// temporary inside a co_await: GCC 12 destroys such a temporary twice.
inline ApiRequestOptions withBody(nlohmann::ordered_json body)
{
    ApiRequestOptions options;
    options.body = std::move(body);
    return options;
}

// The abstract interface of the client package; ExpressApiRepository is its only implementation.
class ApiRepository {
public:
    virtual ~ApiRepository() = default;
};

// The program's one REST client. It owns the session tokens: it refreshes an expired access token
// before a request (one refresh at a time, shared by every caller), resends once after a 401 and ends
// the session (deletes both tokens, fires UnauthorizedNotifier) when no valid token can be had.
// Paths are appended to the base URL unchanged; callers percent-encode every value they put into a
// path or query.
//
// Failures are thrown: the ApiError classes for backend answers, NetworkError when no answer came,
// FormatError for success answers or tokens of the wrong shape, SecureKeyStoreError from the token
// store. Nothing here shows anything to the user. Request bodies and tokens are never logged.
class ExpressApiRepository : public ApiRepository, public std::enable_shared_from_this<ExpressApiRepository> {
public:
    // The process-wide instance: the first call creates it, later calls return it unchanged.
    static std::shared_ptr<ExpressApiRepository> instance();
    // Test seam: the next `instance()` is a fresh client against `baseUrl`. Requests still running
    // keep their old client alive until they finish.
    static void resetForTests(const QString &baseUrl);

    QString baseUrl() const { return m_baseUrl; }

    // Ends every request still running with a network error, so that whoever waits on one goes on now
    // instead of never: called when the program shuts down, after its pages and holders are gone.
    void abortRequests();

    // Plain forms: no token (sign-in, refresh, public pages). `apiRequest` gives the decoded object,
    // the value of its "entities" key when it has one, or null for an empty body.
    QCoro::Task<nlohmann::ordered_json> apiRequest(RequestType method, QString path, ApiRequestOptions options = {});
    QCoro::Task<RawResponse> apiRequestRaw(RequestType method, QString path, ApiRequestOptions options = {});
    QCoro::Task<nlohmann::ordered_json> apiRequestSingle(RequestType method, QString path,
                                                         ApiRequestOptions options = {});
    QCoro::Task<ListResponse> apiRequestList(QString path);

    // Authenticated forms: bearer token, refresh when expired, one resend after a 401.
    QCoro::Task<nlohmann::ordered_json> authenticatedApiRequest(RequestType method, QString path,
                                                                ApiRequestOptions options = {});
    QCoro::Task<RawResponse> authenticatedApiRequestRaw(RequestType method, QString path,
                                                        ApiRequestOptions options = {});
    // A non-empty JSON object; an empty object for DELETE whatever the body.
    QCoro::Task<nlohmann::ordered_json> authenticatedApiRequestSingle(RequestType method, QString path,
                                                                      ApiRequestOptions options = {});
    // Always sent as GET.
    QCoro::Task<ListResponse> authenticatedApiRequestList(QString path, ApiRequestOptions options = {});

    // The authenticated forms for a caller to whom a workstation without a stored session is an
    // everyday answer (the start, a sign-out): that refusal comes back as the value, after the session
    // has been ended just as the throwing forms end it, and nothing unwinds for it. Every other failure,
    // a token the backend refuses among them, is thrown as by the forms above.
    using SessionAnswer = std::variant<nlohmann::ordered_json, UnauthorizedError>;
    QCoro::Task<SessionAnswer> authenticatedApiRequestUnlessSignedOut(RequestType method, QString path,
                                                                      ApiRequestOptions options = {});
    // A non-empty JSON object; not for DELETE.
    QCoro::Task<SessionAnswer> authenticatedApiRequestSingleUnlessSignedOut(RequestType method, QString path,
                                                                            ApiRequestOptions options = {});

    // Public pages: authenticated when a token is stored, else (or after a 401) plain.
    QCoro::Task<nlohmann::ordered_json> optionallyAuthenticatedApiRequest(RequestType method, QString path,
                                                                          ApiRequestOptions options = {});
    QCoro::Task<RawResponse> optionallyAuthenticatedApiRequestRaw(RequestType method, QString path,
                                                                  ApiRequestOptions options = {});
    QCoro::Task<nlohmann::ordered_json> optionallyAuthenticatedApiRequestSingle(RequestType method, QString path,
                                                                                ApiRequestOptions options = {});
    QCoro::Task<ListResponse> optionallyAuthenticatedApiRequestList(QString path);

    QCoro::Task<bool> hasAccessToken();
    // Renews both tokens through POST "/auth/refresh"; callers that ask while a renewal runs get its
    // result. An UnauthorizedError ends the session; any other failure keeps the stored tokens.
    QCoro::Task<QString> refreshAccessToken();
    // A token to use in place of `refused`, which has expired or which the backend turned down: the
    // one another caller has just renewed it to, the result of the renewal in flight, or a new
    // renewal. So one expiry gives one renewal however many requests and topics notice it.
    QCoro::Task<QString> renewedAccessToken(QString refused);

    // Downloads a document and saves it in the temporary folder under a safe name; returns its path.
    QCoro::Task<QString> getPdf(QString path, std::optional<nlohmann::ordered_json> body = {},
                                std::optional<QString> accessTokenOverride = {});
    // Uploads through a presigned URL; returns the file name the backend assigned. Throws
    // std::runtime_error "Could not determine Fileformat for the image." for bytes of no known image type.
    QCoro::Task<QString> uploadImage(QString kind, QByteArray bytes);
    QCoro::Task<void> uploadFile(QUrl uploadUrl, QByteArray bytes, QString contentType);
    QCoro::Task<void> authenticatedMultipartUpload(QString path, std::optional<QByteArray> bytes, QString fileName,
                                                   QList<QPair<QString, QString>> fields = {});
    // Saves the export in Downloads (or the temporary folder); returns the saved file's path.
    QCoro::Task<QString> downloadAuthenticatedCsv(QString kind, QList<QPair<QString, QString>> queryParameters = {});

    // True when the token's "exp" claim lies in the past. Throws FormatError "Invalid token" for text
    // that is not three dot-separated parts, "Invalid payload" when the middle part is no JSON object
    // with a numeric "exp".
    static bool isTokenExpired(const QString &token);
    // The safe name a downloaded PDF is saved under: the "filename=" value of the content-disposition
    // header without its quotes and folders, ".pdf" forced; "file.pdf" when there is none.
    static QString pdfFileName(const QByteArray &contentDisposition);
    // The image type of the leading bytes ("image/png" ...), empty when none is recognised.
    static QString imageMimeType(const QByteArray &bytes);
    // The file name of a CSV export of `kind` at local time `now`.
    static QString csvFileName(const QString &kind, const QList<QPair<QString, QString>> &queryParameters,
                               const QDateTime &now);

    QNetworkAccessManager *network() const;

    ExpressApiRepository(const ExpressApiRepository &) = delete;
    ExpressApiRepository &operator=(const ExpressApiRepository &) = delete;
    ~ExpressApiRepository() override;

private:
    explicit ExpressApiRepository(QString baseUrl);

    QCoro::Task<RawResponse> send(RequestType method, QUrl url, std::optional<QByteArray> body,
                                  QList<QPair<QByteArray, QByteArray>> headers);
    // One request as the plain form sends it, not counted as pending work: its callers count it.
    QCoro::Task<RawResponse> requestOnce(RequestType method, QString path, ApiRequestOptions options);
    // The authenticated form, not counted as pending work.
    QCoro::Task<RawResponse> authenticatedOnce(RequestType method, QString path, ApiRequestOptions options);
    QCoro::Task<QString> validAccessToken();
    // The token a request is sent with, renewed when expired; none when no token is stored, after the
    // session has been ended. `within` bounds the wait for the key store's answer.
    QCoro::Task<std::optional<QString>>
    accessTokenUnlessSignedOut(std::optional<std::chrono::milliseconds> within = std::nullopt);
    // An authenticated request with `token` in hand: one renewal and resend after a 401.
    QCoro::Task<RawResponse> authenticatedRequestWith(QString token, RequestType method, QString path,
                                                      ApiRequestOptions options);
    QCoro::Task<QString> renewTokens();
    QCoro::Task<void> handleUnauthorized();
    nlohmann::ordered_json decodeResult(const RawResponse &response) const;

    // The decoded, single-record and list forms read the answer alike whichever way it was sent
    // (plain, authenticated, optionally authenticated); `sendRaw` is that way.
    using RawSender = QCoro::Task<RawResponse> (ExpressApiRepository::*)(RequestType, QString, ApiRequestOptions);
    QCoro::Task<nlohmann::ordered_json> decodedVia(RawSender sendRaw, RequestType method, QString path,
                                                   ApiRequestOptions options);
    QCoro::Task<nlohmann::ordered_json> singleVia(RawSender sendRaw, RequestType method, QString path,
                                                  ApiRequestOptions options);
    QCoro::Task<ListResponse> listVia(RawSender sendRaw, QString path, ApiRequestOptions options);

    struct Private;
    std::unique_ptr<Private> d;
    QString m_baseUrl;
};
