#include <atomic>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "api_repository/api_error.h"
#include "api_repository/api_record_collection.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/unauthorized_notifier.h"
#include "core/storage/in_memory_key_store.h"
#include "core/utils/file_helpers.h"
#include "core/utils/pending_work.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/console_capture.h"
#include "support/test_main.h"

using namespace std::chrono_literals;

namespace {

const QString email = QStringLiteral("werkstatt@example.de");

using Parameters = QList<QPair<QString, QString>>;

template <typename Error, typename T> Error expectFailure(QCoro::Task<T> task)
{
    const std::exception_ptr failure = awaitFailure(std::move(task));
    if (!failure)
        throw std::runtime_error("the task succeeded");
    try {
        std::rethrow_exception(failure);
    } catch (const Error &error) {
        return error;
    } catch (const std::exception &other) {
        throw std::runtime_error(std::string("unexpected error: ") + other.what());
    }
}

// JSON values compared as their JSON text, so that QCOMPARE never sees a JSON value.
QByteArray jsonText(const nlohmann::ordered_json &value)
{
    return QByteArray::fromStdString(value.dump());
}

QString authorization(const BackendRequest &request)
{
    return QString::fromUtf8(request.header("authorization"));
}

// What a request of the forms that answer a missing session came to, as one line: the answer's job
// number, the refusal they answer with, or the error they threw.
QString sessionOutcome(QCoro::Task<ExpressApiRepository::SessionAnswer> task)
{
    try {
        const ExpressApiRepository::SessionAnswer answer = await(std::move(task));
        if (const auto *refusal = std::get_if<UnauthorizedError>(&answer))
            return u"signed out: "_qs + refusal->errors();
        const nlohmann::ordered_json &json = std::get<nlohmann::ordered_json>(answer);
        return u"answer "_qs + QString::fromUtf8(jsonText(json.value("job_number", nlohmann::ordered_json())));
    } catch (const ApiError &error) {
        return u"thrown "_qs + error.kind() + u": "_qs + error.errors();
    }
}

// The thread the list is asked from, and how many records were read on it: a collection's reader is
// a plain function, so what it notes lives here.
QThread *askingThread = nullptr;
std::atomic<int> readOnAskingThread{0};

QString readJobNumber(const nlohmann::ordered_json &json)
{
    if (QThread::currentThread() == askingThread)
        ++readOnAskingThread;
    return QString::fromStdString(json.at("job_number").get<std::string>());
}

} // namespace

class ExpressApiRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<QSignalSpy> m_unauthorized;

    TestBackend &backend() { return m_env->backend(); }
    std::shared_ptr<ExpressApiRepository> api() { return m_env->api(); }

    // Tokens whose access token expired a minute ago; the refresh token is good.
    TestBackend::Tokens storeExpiredSession()
    {
        const TestBackend::Tokens tokens = m_env->signIn(email);
        const QString expired = backend().makeAccessToken(email, QDateTime::currentDateTimeUtc().addSecs(-60));
        m_env->storeTokens(expired, tokens.refreshToken);
        return {expired, tokens.refreshToken};
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_unauthorized =
            std::make_unique<QSignalSpy>(&UnauthorizedNotifier::instance(), &UnauthorizedNotifier::unauthorized);
        backend().seed(QStringLiteral("jobs"), {{"job_number", "120001"}, {"notes", "Display"}});
    }

    void cleanup()
    {
        m_unauthorized.reset();
        m_env.reset();
    }

    // --- tokens ---------------------------------------------------------------------------------------

    void concurrentRequestsWithAnExpiredTokenShareOneRefresh()
    {
        const TestBackend::Tokens old = storeExpiredSession();
        backend().delayRoute("POST", QStringLiteral("/auth/refresh"), 100ms);

        auto first = api()->authenticatedApiRequestList(QStringLiteral("/jobs"));
        auto second = api()->authenticatedApiRequestSingle(RequestType::get, QStringLiteral("/jobs/120001"));
        QCOMPARE(await(std::move(first)).count, 1);
        QCOMPARE(jsonText(await(std::move(second))["job_number"]), QByteArray(R"("120001")"));

        const QList<BackendRequest> refreshes = backend().requests("POST", QStringLiteral("/auth/refresh"));
        QCOMPARE(refreshes.size(), 1);
        QCOMPARE(refreshes.first().header("cookie"), "refreshToken=" + old.refreshToken.toLatin1());
        // The refresh itself carries no bearer token and no body beyond the text null.
        QVERIFY(!refreshes.first().hasHeader("authorization"));

        const QString renewed = m_env->storedAccessToken().value();
        QVERIFY(renewed != old.accessToken);
        QVERIFY(backend().isRefreshTokenValid(m_env->storedRefreshToken().value()));
        QCOMPARE(authorization(backend().requests("GET", QStringLiteral("/jobs")).value(0)), u"Bearer "_qs + renewed);
        QCOMPARE(authorization(backend().requests("GET", QStringLiteral("/jobs/120001")).value(0)),
                 u"Bearer "_qs + renewed);
        QCOMPARE(m_unauthorized->count(), 0);
    }

    void refreshLostToTheNetworkKeepsTheTokensAndIsTriedAgain()
    {
        const TestBackend::Tokens old = storeExpiredSession();
        // Qt itself resends a request whose connection closed early, so the drop holds for every attempt.
        const int drop = backend().respond("POST", QStringLiteral("/auth/refresh"), BackendResponse::dropConnection());

        expectFailure<NetworkError>(api()->authenticatedApiRequestList(QStringLiteral("/jobs")));
        backend().removeRoute(drop);
        QCOMPARE(m_env->storedAccessToken(), std::optional(old.accessToken));
        QCOMPARE(m_env->storedRefreshToken(), std::optional(old.refreshToken));
        QCOMPARE(m_unauthorized->count(), 0);

        // The failed renewal is not remembered: the next request renews afresh and goes through.
        QCOMPARE(await(api()->authenticatedApiRequestList(QStringLiteral("/jobs"))).count, 1);
        QCOMPARE(backend().requests("POST", QStringLiteral("/auth/refresh")).last().header("cookie"),
                 "refreshToken=" + old.refreshToken.toLatin1());
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/jobs")), 1);
    }

    void refreshFailedByTheServerKeepsTheSession()
    {
        const TestBackend::Tokens old = storeExpiredSession();
        backend().respond("POST", QStringLiteral("/auth/refresh"),
                          BackendResponse::error(503, QStringLiteral("Wartung")), 1);
        const UnknownError error = expectFailure<UnknownError>(api()->refreshAccessToken());
        QCOMPARE(error.code(), 503);
        QCOMPARE(m_env->storedRefreshToken(), std::optional(old.refreshToken));
        QCOMPARE(m_unauthorized->count(), 0);
    }

    void refreshFailuresThatEndTheSession_data()
    {
        QTest::addColumn<BackendResponse>("answer");
        QTest::addColumn<QString>("errors");
        QTest::newRow("refused") << BackendResponse::error(401, QStringLiteral("Invalid refresh token"))
                                 << u"Invalid refresh token"_qs;
        QTest::newRow("no access token")
            << BackendResponse::json({{"refresh_token", "r2"}})
            << u"Failed to refresh access token: Access token is missing in the response"_qs;
        QTest::newRow("empty refresh token")
            << BackendResponse::json({{"access_token", "a2"}, {"refresh_token", ""}})
            << u"Failed to refresh access token: Refresh token is missing in the response"_qs;
    }

    void refreshFailuresThatEndTheSession()
    {
        QFETCH(BackendResponse, answer);
        QFETCH(QString, errors);
        storeExpiredSession();
        backend().respond("POST", QStringLiteral("/auth/refresh"), answer);

        const UnauthorizedError error =
            expectFailure<UnauthorizedError>(api()->authenticatedApiRequestList(QStringLiteral("/jobs")));
        QCOMPARE(error.errors(), errors);
        QCOMPARE(m_env->storedAccessToken(), std::nullopt);
        QCOMPARE(m_env->storedRefreshToken(), std::nullopt);
        QVERIFY(m_unauthorized->count() >= 1);
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/jobs")), 0);
    }

    void missingTokensEndTheSessionWithoutARequest()
    {
        QCOMPARE(expectFailure<UnauthorizedError>(api()->authenticatedApiRequestList(QStringLiteral("/jobs"))).errors(),
                 u"No access token found"_qs);
        QCOMPARE(m_unauthorized->count(), 1);

        const QString expired = backend().makeAccessToken(email, QDateTime::currentDateTimeUtc().addSecs(-5));
        m_env->storeTokens(expired, {});
        QCOMPARE(expectFailure<UnauthorizedError>(api()->authenticatedApiRequestList(QStringLiteral("/jobs"))).errors(),
                 u"No refresh token found"_qs);
        QCOMPARE(m_unauthorized->count(), 2);
        QVERIFY(backend().requests().isEmpty());
    }

    // A workstation without a stored session is an answer of these forms, ended as the throwing forms end
    // it; whatever else fails, a refused or unrenewable token among it, is thrown as by those forms.
    void formsThatAnswerAMissingSession_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<bool>("single");
        QTest::addColumn<QString>("answer"); // the seeded record, "refused" or "empty"
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("sessionsEnded");
        QTest::addColumn<int>("sent");
        const QString seeded = u"seeded"_qs;
        for (const bool single : {true, false}) {
            const char *form = single ? "single, " : "decoded, ";
            QTest::addRow("%sno token stored", form)
                << u"none"_qs << single << seeded << u"signed out: No access token found"_qs << 1 << 0;
            QTest::addRow("%svalid token", form)
                << u"valid"_qs << single << seeded << uR"(answer "120001")"_qs << 0 << 1;
            QTest::addRow("%sexpired token renewed", form)
                << u"expired"_qs << single << seeded << uR"(answer "120001")"_qs << 0 << 1;
            QTest::addRow("%sexpired token without a refresh token", form)
                << u"no refresh token"_qs << single << seeded << u"thrown UnauthorizedError: No refresh token found"_qs
                << 1 << 0;
            QTest::addRow("%stoken refused", form)
                << u"valid"_qs << single << u"refused"_qs << u"thrown UnauthorizedError: Kein Zugriff"_qs << 1 << 2;
        }
        QTest::newRow("single, empty answer")
            << u"valid"_qs << true << u"empty"_qs
            << u"thrown NoResponseError: Expected a single entity response, but got an empty or invalid response"_qs
            << 0 << 1;
        QTest::newRow("decoded, empty answer") << u"valid"_qs << false << u"empty"_qs << u"answer null"_qs << 0 << 1;
    }

    void formsThatAnswerAMissingSession()
    {
        QFETCH(QString, session);
        QFETCH(bool, single);
        QFETCH(QString, answer);
        QFETCH(QString, outcome);
        QFETCH(int, sessionsEnded);
        QFETCH(int, sent);
        if (session == u"valid"_qs)
            m_env->signIn(email);
        else if (session == u"expired"_qs)
            storeExpiredSession();
        else if (session == u"no refresh token"_qs)
            m_env->storeTokens(backend().makeAccessToken(email, QDateTime::currentDateTimeUtc().addSecs(-5)), {});
        const QString path = QStringLiteral("/jobs/120001");
        if (answer == u"refused"_qs)
            backend().respond("GET", path, BackendResponse::error(401, QStringLiteral("Kein Zugriff")));
        else if (answer == u"empty"_qs)
            backend().respond("GET", path, BackendResponse::json(nlohmann::ordered_json::object()));

        QCOMPARE(sessionOutcome(single ? api()->authenticatedApiRequestSingleUnlessSignedOut(RequestType::get, path)
                                       : api()->authenticatedApiRequestUnlessSignedOut(RequestType::get, path)),
                 outcome);
        QCOMPARE(m_unauthorized->count(), sessionsEnded);
        QCOMPARE(backend().requestCount("GET", path), sent);
        if (sessionsEnded > 0) {
            QCOMPARE(m_env->storedAccessToken(), std::nullopt);
            QCOMPARE(m_env->storedRefreshToken(), std::nullopt);
        }
    }

    void unreadableTokenFailsTheRequest_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("text");
        QTest::newRow("two parts") << u"abc.def"_qs << u"Invalid token"_qs;
        QTest::newRow("payload not JSON") << u"abc.bm90IGpzb24.sig"_qs << u"Invalid payload"_qs;
        QTest::newRow("payload without exp") << u"abc.eyJzdWIiOiJ4In0.sig"_qs << u"Invalid payload"_qs;
    }

    void unreadableTokenFailsTheRequest()
    {
        QFETCH(QString, token);
        QFETCH(QString, text);
        m_env->storeTokens(token, QStringLiteral("r"));
        QCOMPARE(QString::fromUtf8(
                     expectFailure<FormatError>(api()->authenticatedApiRequestList(QStringLiteral("/jobs"))).what()),
                 text);
        QVERIFY(backend().requests().isEmpty());
    }

    void unauthorizedAnswerIsRetriedOnceAfterARefresh()
    {
        const TestBackend::Tokens old = m_env->signIn(email);
        backend().respond("GET", QStringLiteral("/jobs"), BackendResponse::error(401, QStringLiteral("jwt expired")),
                          1);

        QCOMPARE(await(api()->authenticatedApiRequestList(QStringLiteral("/jobs"))).count, 1);
        const QList<BackendRequest> sent = backend().requests("GET", QStringLiteral("/jobs"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(authorization(sent[0]), u"Bearer "_qs + old.accessToken);
        QCOMPARE(authorization(sent[1]), u"Bearer "_qs + m_env->storedAccessToken().value());
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/auth/refresh")), 1);
        QCOMPARE(m_unauthorized->count(), 0);
    }

    void secondUnauthorizedAnswerEndsTheSession()
    {
        m_env->signIn(email);
        backend().respond("GET", QStringLiteral("/jobs"), BackendResponse::error(401, QStringLiteral("Kein Zugriff")));

        const UnauthorizedError error =
            expectFailure<UnauthorizedError>(api()->authenticatedApiRequestList(QStringLiteral("/jobs")));
        QCOMPARE(error.errors(), u"Kein Zugriff"_qs);
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/jobs")), 2);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/auth/refresh")), 1);
        QCOMPARE(m_env->storedAccessToken(), std::nullopt);
        QCOMPARE(m_env->storedRefreshToken(), std::nullopt);
        QCOMPARE(m_unauthorized->count(), 1);
    }

    void unauthorizedAnswerWithoutJsonIsNoResponseAndNoRefresh()
    {
        const TestBackend::Tokens tokens = m_env->signIn(email);
        backend().respond("GET", QStringLiteral("/jobs"), BackendResponse::empty(401));

        const NoResponseError error =
            expectFailure<NoResponseError>(api()->authenticatedApiRequestList(QStringLiteral("/jobs")));
        QCOMPARE(error.code(), 500);
        QCOMPARE(error.errors(), u"Failed to decode response body"_qs);
        QVERIFY(error.context());
        QCOMPARE(jsonText((*error.context())["statusCode"]), QByteArray("401"));
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/auth/refresh")), 0);
        QCOMPARE(m_env->storedAccessToken(), std::optional(tokens.accessToken));
        QCOMPARE(m_unauthorized->count(), 0);
    }

    void ignore401PassesTheAnswerOnAndKeepsTheTokens()
    {
        const TestBackend::Tokens tokens = m_env->signIn(email);
        backend().respond("GET", QStringLiteral("/cash-register/session"),
                          BackendResponse::error(401, QStringLiteral("Kasse nicht angemeldet")));

        ApiRequestOptions options;
        options.ignore401 = true;
        options.accessTokenOverride = QStringLiteral("kassen-token");
        expectFailure<UnauthorizedError>(
            api()->authenticatedApiRequestSingle(RequestType::get, QStringLiteral("/cash-register/session"), options));
        const QList<BackendRequest> sent = backend().requests("GET", QStringLiteral("/cash-register/session"));
        QCOMPARE(sent.size(), 1);
        QCOMPARE(authorization(sent.first()), u"Bearer kassen-token"_qs);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/auth/refresh")), 0);
        QCOMPARE(m_env->storedAccessToken(), std::optional(tokens.accessToken));
        QCOMPARE(m_unauthorized->count(), 0);
    }

    void resendAfterAnUnauthorizedAnswerUsesTheStoredTokenNotTheOverride()
    {
        m_env->signIn(email);
        backend().respond("GET", QStringLiteral("/jobs"), BackendResponse::error(401, QStringLiteral("x")), 1);
        ApiRequestOptions options;
        options.accessTokenOverride = QStringLiteral("kassen-token");
        await(api()->authenticatedApiRequestList(QStringLiteral("/jobs"), options));
        const QList<BackendRequest> sent = backend().requests("GET", QStringLiteral("/jobs"));
        QCOMPARE(authorization(sent[0]), u"Bearer kassen-token"_qs);
        QCOMPARE(authorization(sent[1]), u"Bearer "_qs + m_env->storedAccessToken().value());
    }

    // --- request forms ----------------------------------------------------------------------------------

    void bodyAndContentType()
    {
        m_env->signIn(email);
        backend().respond("POST", QStringLiteral("/jobs/120001/notify"), BackendResponse::json({{"sent", true}}));
        await(api()->authenticatedApiRequest(RequestType::post, QStringLiteral("/jobs/120001/notify")));
        const BackendRequest withoutBody = backend().requests("POST", QStringLiteral("/jobs/120001/notify")).value(0);
        QCOMPARE(withoutBody.body, QByteArray("null"));
        QVERIFY(!withoutBody.hasHeader("content-type"));

        ApiRequestOptions options;
        options.body = nlohmann::ordered_json{{"z_last", 1}, {"a_first", 12.0}, {"notes", "Gehäuse"}};
        const auto created =
            await(api()->authenticatedApiRequestSingle(RequestType::post, QStringLiteral("/jobs"), options));
        QCOMPARE(jsonText(created["notes"]), QByteArray(R"("Gehäuse")"));
        const BackendRequest withBody = backend().requests("POST", QStringLiteral("/jobs")).value(0);
        QCOMPARE(withBody.header("content-type"), QByteArray("application/json"));
        // Key order and 12.0 as written.
        QCOMPARE(withBody.body, QByteArray(R"({"z_last":1,"a_first":12.0,"notes":"Gehäuse"})"));

        await(api()->authenticatedApiRequestList(QStringLiteral("/jobs")));
        QVERIFY(backend().requests("GET", QStringLiteral("/jobs")).value(0).body.isEmpty());
    }

    void plainAnswersDecode_data()
    {
        QTest::addColumn<BackendResponse>("answer");
        QTest::addColumn<QByteArray>("result");
        QTest::newRow("entities alone") << BackendResponse::json({{"entities", {{{"a", 1}}, {{"b", 2}}}}, {"count", 3}})
                                        << QByteArray(R"([{"a":1},{"b":2}])");
        QTest::newRow("object") << BackendResponse::json({{"a", 1}}) << QByteArray(R"({"a":1})");
        QTest::newRow("empty body is null") << BackendResponse::empty(200) << QByteArray("null");
        QTest::newRow("204") << BackendResponse::empty(204) << QByteArray("null");
    }

    void plainAnswersDecode()
    {
        QFETCH(BackendResponse, answer);
        QFETCH(QByteArray, result);
        backend().respond("GET", QStringLiteral("/public/slots"), answer);
        const auto value = await(api()->apiRequest(RequestType::get, QStringLiteral("/public/slots")));
        QCOMPARE(QByteArray::fromStdString(value.dump()), result);
    }

    void successAnswerThatIsNoObjectIsAFormatError()
    {
        backend().respond("GET", QStringLiteral("/public/slots"),
                          BackendResponse::raw(200, "[1,2]", "application/json"));
        expectFailure<FormatError>(api()->apiRequest(RequestType::get, QStringLiteral("/public/slots")));
    }

    void singleFormNeedsANonEmptyObject_data()
    {
        QTest::addColumn<BackendResponse>("answer");
        QTest::newRow("empty object") << BackendResponse::json(nlohmann::ordered_json::object());
        QTest::newRow("empty body") << BackendResponse::empty(200);
        QTest::newRow("entities list") << BackendResponse::json({{"entities", nlohmann::ordered_json::array()}});
    }

    void singleFormNeedsANonEmptyObject()
    {
        QFETCH(BackendResponse, answer);
        m_env->signIn(email);
        backend().respond("GET", QStringLiteral("/jobs/1"), answer);
        QCOMPARE(expectFailure<NoResponseError>(
                     api()->authenticatedApiRequestSingle(RequestType::get, QStringLiteral("/jobs/1")))
                     .errors(),
                 u"Expected a single entity response, but got an empty or invalid response"_qs);
    }

    void deleteThroughTheSingleFormIsAnEmptyObject_data()
    {
        QTest::addColumn<BackendResponse>("answer");
        QTest::newRow("empty body") << BackendResponse::empty(200);
        QTest::newRow("record") << BackendResponse::json({{"job_number", "120001"}});
        QTest::newRow("not JSON") << BackendResponse::raw(200, "OK", "text/plain");
    }

    void deleteThroughTheSingleFormIsAnEmptyObject()
    {
        QFETCH(BackendResponse, answer);
        m_env->signIn(email);
        backend().respond("DELETE", QStringLiteral("/jobs/120001"), answer);
        const auto result =
            await(api()->authenticatedApiRequestSingle(RequestType::delete_, QStringLiteral("/jobs/120001")));
        QVERIFY(result.is_object() && result.empty());
        QCOMPARE(backend().requestCount("DELETE", QStringLiteral("/jobs/120001")), 1);
    }

    void listFormDropsNonObjectsAndCountsThem()
    {
        m_env->signIn(email);
        backend().respond(
            "GET", QStringLiteral("/errors"),
            BackendResponse::raw(200, R"({"entities": [{"a":1}, 5, null, {"b":2}]})", "application/json"));
        const ListResponse list =
            await(api()->authenticatedApiRequestList(QStringLiteral("/errors?take=25&skip=0&all=")));
        QCOMPARE(int(list.entities.size()), 2);
        QCOMPARE(list.count, 4);
        QCOMPARE(backend().requests().last().queryValue(QStringLiteral("take")), u"25"_qs);

        backend().respond("GET", QStringLiteral("/errors"), BackendResponse::json({{"count", 3}}));
        QCOMPARE(expectFailure<NoResponseError>(api()->authenticatedApiRequestList(QStringLiteral("/errors"))).errors(),
                 u"Expected a list of entities, but got an empty or invalid response"_qs);
    }

    void listFormsPageThroughTheBackend()
    {
        m_env->signIn(email);
        for (int i = 2; i <= 30; ++i)
            backend().seed(QStringLiteral("jobs"), {{"job_number", std::to_string(120000 + i)}, {"notes", "Akku"}});
        const ListResponse page =
            await(api()->authenticatedApiRequestList(QStringLiteral("/jobs?take=25&skip=25&all=akku")));
        QCOMPARE(page.count, 29);
        QCOMPARE(int(page.entities.size()), 4);
        QCOMPARE(jsonText(page.entities.front()["job_number"]), QByteArray(R"("120027")"));
    }

    // A big page takes most of a frame to read and to turn into records, so both run off the thread
    // that asks; the records come back in the answer's order and a record that does not read fails
    // the list there as before.
    void listRecordsAreReadOffTheAskingThreadInTheirOrder()
    {
        m_env->signIn(email);
        for (int i = 2; i <= 40; ++i)
            backend().seed(QStringLiteral("jobs"), {{"job_number", std::to_string(120000 + i)}, {"notes", "Akku"}});
        const QString path = QStringLiteral("/jobs?take=50&skip=0&all=");
        const ListResponse raw = await(api()->authenticatedApiRequestList(path));
        QStringList expected;
        for (const nlohmann::ordered_json &entity : raw.entities)
            expected.append(QString::fromStdString(entity.at("job_number").get<std::string>()));
        QCOMPARE(expected.size(), 40);

        askingThread = QThread::currentThread();
        readOnAskingThread = 0;
        const ApiRecordCollection<QString> jobs(api(), QStringLiteral("/jobs"),
                                                QStringLiteral("Failed to parse job data: "), &readJobNumber);
        const auto [count, numbers] = await(jobs.queryRecords(path));
        QCOMPARE(count, 40);
        QCOMPARE(numbers, expected);
        QCOMPARE(readOnAskingThread.load(), 0);

        backend().respond(
            "GET", QStringLiteral("/jobs"),
            BackendResponse::raw(200, R"({"entities": [{"job_number":"1"}, {"notes":"x"}]})", "application/json"));
        const RecordParseError failure = expectFailure<RecordParseError>(jobs.queryRecords(path));
        QVERIFY2(QByteArray(failure.what()).startsWith("Failed to parse job data: "), failure.what());
        backend().respond("GET", QStringLiteral("/jobs"),
                          BackendResponse::raw(200, "{\"entities\": [", "application/json"));
        QVERIFY(QByteArray(expectFailure<FormatError>(jobs.queryRecords(path)).what()).startsWith("Invalid JSON"));
    }

    void optionallyAuthenticatedRequests()
    {
        backend().route("*", QStringLiteral("/shops/public/*"),
                        [](const BackendRequest &) {
                            return BackendResponse::json({{"shop_number", 1001}, {"name", "Handyklinik"}});
                        },
                        {.requiresAuth = false});

        // Without a stored token: no authorization header at all.
        const auto shop = await(
            api()->optionallyAuthenticatedApiRequestSingle(RequestType::get, QStringLiteral("/shops/public/1001")));
        QCOMPARE(jsonText(shop["name"]), QByteArray(R"("Handyklinik")"));
        QVERIFY(!backend().requests().last().hasHeader("authorization"));

        const TestBackend::Tokens tokens = m_env->signIn(email);
        await(api()->optionallyAuthenticatedApiRequest(RequestType::get, QStringLiteral("/shops/public/1001")));
        QCOMPARE(authorization(backend().requests().last()), u"Bearer "_qs + tokens.accessToken);

        // A session the backend refuses falls back to the public request.
        backend().respond("GET", QStringLiteral("/shops/public/1001"), BackendResponse::error(401, QStringLiteral("x")),
                          2);
        await(api()->optionallyAuthenticatedApiRequest(RequestType::get, QStringLiteral("/shops/public/1001")));
        QVERIFY(!backend().requests().last().hasHeader("authorization"));
        // First request plain, second with the token, then the refused one, its resend and the plain one.
        QCOMPARE(backend().requests("GET", QStringLiteral("/shops/public/1001")).size(), 5);
    }

    void errorAnswersBecomeTypedErrors_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text");
        QTest::newRow("400") << 400 << u"BadRequestError(code: 400): Pflichtfeld fehlt"_qs;
        QTest::newRow("403") << 403 << u"ForbiddenError(code: 403): Pflichtfeld fehlt"_qs;
        QTest::newRow("404") << 404 << u"NotFoundError(code: 404): Pflichtfeld fehlt"_qs;
        QTest::newRow("409") << 409 << u"ConflictError(code: 409): Pflichtfeld fehlt"_qs;
        QTest::newRow("429") << 429 << u"TooManyRequestsError(code: 429): Pflichtfeld fehlt"_qs;
        QTest::newRow("500") << 500 << u"UnknownError(code: 500): Pflichtfeld fehlt"_qs;
        QTest::newRow("503") << 503 << u"UnknownError(code: 503): Pflichtfeld fehlt"_qs;
    }

    void errorAnswersBecomeTypedErrors()
    {
        QFETCH(int, status);
        QFETCH(QString, text);
        m_env->signIn(email);
        backend().respond("PUT", QStringLiteral("/jobs/120001"),
                          BackendResponse::error(status, QStringLiteral("Pflichtfeld fehlt"),
                                                 nlohmann::ordered_json{{"field", "customer"}}));
        ApiRequestOptions options;
        options.body = nlohmann::ordered_json{{"job_number", "120001"}};
        const ApiError error = expectFailure<ApiError>(
            api()->authenticatedApiRequestSingle(RequestType::put, QStringLiteral("/jobs/120001"), options));
        QCOMPARE(QString::fromUtf8(error.what()), text);
        QCOMPARE(error.code(), status);
        QCOMPARE(jsonText((*error.context())["field"]), QByteArray(R"("customer")"));
    }

    void errorTextsOfOtherShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("errors");
        QTest::newRow("list") << QByteArray(R"({"errors": ["a", "b"]})") << u"[a, b]"_qs;
        QTest::newRow("absent") << QByteArray(R"({"message": "x"})") << QString();
        QTest::newRow("null") << QByteArray(R"({"errors": null})") << QString();
    }

    void errorTextsOfOtherShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, errors);
        backend().respond("GET", QStringLiteral("/public/x"), BackendResponse::raw(400, body, "application/json"));
        QCOMPARE(
            expectFailure<BadRequestError>(api()->apiRequest(RequestType::get, QStringLiteral("/public/x"))).errors(),
            errors);
    }

    void undecodableErrorBodyIsLoggedAndNoResponse()
    {
        backend().respond("GET", QStringLiteral("/public/x"),
                          BackendResponse::raw(502, "<html>Bad Gateway</html>", "text/html"));
        const NoResponseError error =
            expectFailure<NoResponseError>(api()->apiRequest(RequestType::get, QStringLiteral("/public/x")));
        QCOMPARE(error.code(), 500);
        QCOMPARE(jsonText((*error.context())["statusCode"]), QByteArray("502"));
        QCOMPARE(jsonText((*error.context())["responseBody"]), QByteArray(R"("<html>Bad Gateway</html>")"));
        QVERIFY(m_env->logText().contains(u"[ERROR] Failed to decode response body: <html>Bad Gateway</html>"_qs));
    }

    // An error answer's body is written to the log, with whatever it echoes of secrets hidden, and
    // nothing reaches the terminal.
    void errorBodiesGoToTheLogRedacted_data()
    {
        const QByteArray token = "eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOiJhbm5hIn0.c2lnbmF0dXJlLWRlcy10b2tlbnM";
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QStringList>("logged");
        QTest::addColumn<QStringList>("hidden");
        QTest::newRow("echoed fields")
            << 400
            << QByteArray("{\"errors\": \"Passwort zu kurz\", \"context\": {\"email\": \"anna@example.de\", "
                          "\"password\": \"Sommer24\", \"pin\": 4711, \"job\": {\"access_code\": [\"Q7Z\"]}}}")
            << QByteArray("application/json")
            << QStringList{u"[WARNING] Status Code: 400, Body: "_qs,
                           u"Passwort zu kurz"_qs,
                           u"anna@example.de"_qs,
                           u"\"password\":\"***\""_qs,
                           u"\"pin\":\"***\""_qs,
                           u"\"access_code\":\"***\""_qs}
            << QStringList{u"Sommer24"_qs, u"4711"_qs, u"Q7Z"_qs};
        QTest::newRow("a token and a signed address in the text")
            << 403
            << ("{\"errors\": \"Token " + token +
                " abgelaufen\", \"context\": {\"url\": \"https://files.example.de/a.pdf?X-Amz-Signature=f00d&v=2\"}}")
            << QByteArray("application/json; charset=utf-8")
            << QStringList{u"Status Code: 403, Body: "_qs, u"Token *** abgelaufen"_qs,
                           u"https://files.example.de/a.pdf?X-Amz-Signature=***&v=2"_qs}
            << QStringList{QString::fromLatin1(token.split('.').last()), u"f00d"_qs};
        QTest::newRow("no JSON")
            << 502 << ("<html>Bad Gateway " + token + "</html>") << QByteArray("text/html")
            << QStringList{u"[ERROR] Failed to decode response body: <html>Bad Gateway ***</html>"_qs}
            << QStringList{QString::fromLatin1(token.split('.').last())};
    }

    void errorBodiesGoToTheLogRedacted()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QStringList, logged);
        QFETCH(QStringList, hidden);
        backend().respond("POST", QStringLiteral("/public/x"), BackendResponse::raw(status, body, contentType));
        ConsoleCapture console;
        const std::exception_ptr failure =
            awaitFailure(api()->apiRequest(RequestType::post, QStringLiteral("/public/x"), withBody({{"a", 1}})));
        QCOMPARE(console.finish(), QStringList());
        QVERIFY(failure);
        const QString log = m_env->logText();
        for (const QString &text : logged)
            QVERIFY2(log.contains(text), qPrintable(text + u"\n"_qs + log));
        for (const QString &text : hidden)
            QVERIFY2(!log.contains(text), qPrintable(text));
    }

    void answersAreReadInTheirCharset_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        const QString name = QStringLiteral("Jürgen Müßig");
        const QByteArray json = "{\"name\": \"";
        QTest::newRow("UTF-8 without charset") << json + name.toUtf8() + "\"}" << QByteArray("application/json");
        QTest::newRow("no Content-Type at all") << json + name.toUtf8() + "\"}" << QByteArray();
        QTest::newRow("UTF-8 named") << json + name.toUtf8() + "\"}" << QByteArray("application/json; charset=utf-8");
        QTest::newRow("Latin-1 named") << json + name.toLatin1() + "\"}"
                                       << QByteArray("application/json; charset=ISO-8859-1");
    }

    void answersAreReadInTheirCharset()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        backend().respond("GET", QStringLiteral("/public/customer"), BackendResponse::raw(200, body, contentType));
        const auto value = await(api()->apiRequestSingle(RequestType::get, QStringLiteral("/public/customer")));
        QCOMPARE(QString::fromStdString(value["name"].get<std::string>()), u"Jürgen Müßig"_qs);
    }

    void noAnswerIsANetworkError()
    {
        backend().respond("GET", QStringLiteral("/public/x"), BackendResponse::dropConnection());
        expectFailure<NetworkError>(api()->apiRequest(RequestType::get, QStringLiteral("/public/x")));

        // A backend that is gone altogether.
        ExpressApiRepository::resetForTests(QStringLiteral("http://127.0.0.1:1/api/v1"));
        expectFailure<NetworkError>(api()->apiRequest(RequestType::get, QStringLiteral("/public/x")));
    }

    void slowAnswersArriveWhole()
    {
        backend().respond("GET", QStringLiteral("/public/x"), BackendResponse::json({{"a", 1}}).delayed(150ms));
        QCOMPARE(jsonText(await(api()->apiRequest(RequestType::get, QStringLiteral("/public/x")))["a"]),
                 QByteArray("1"));
    }

    // --- files --------------------------------------------------------------------------------------

    void pdfIsSavedUnderASafeNameInTheTemporaryFolder_data()
    {
        QTest::addColumn<QByteArray>("disposition");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("plain") << QByteArray("attachment; filename=job.pdf") << u"job.pdf"_qs;
        QTest::newRow("quoted") << QByteArray("attachment; filename=\"RE-1001.pdf\"") << u"RE-1001.pdf"_qs;
        QTest::newRow("no header") << QByteArray() << u"file.pdf"_qs;
        QTest::newRow("no file name") << QByteArray("inline") << u"file.pdf"_qs;
        QTest::newRow("climbing folders") << QByteArray("attachment; filename=\"../../x.pdf\"") << u"x.pdf"_qs;
        QTest::newRow("drive letter") << QByteArray("attachment; filename=a:b.pdf") << u"a_b.pdf"_qs;
        QTest::newRow("no extension") << QByteArray("attachment; filename=Auftrag") << u"Auftrag.pdf"_qs;
        QTest::newRow("further parameters") << QByteArray("attachment; filename=\"a b.pdf\"; size=12") << u"a b.pdf"_qs;
        QTest::newRow("quote inside") << QByteArray("attachment; filename=\"it's.pdf\"") << u"it_s.pdf"_qs;
    }

    void pdfIsSavedUnderASafeNameInTheTemporaryFolder()
    {
        QFETCH(QByteArray, disposition);
        QFETCH(QString, fileName);
        m_env->signIn(email);
        const QByteArray pdf = TestBackend::minimalPdf(QStringLiteral("Auftrag 120001"));
        BackendResponse answer = BackendResponse::raw(200, pdf, "application/pdf");
        if (!disposition.isEmpty())
            answer = answer.withHeader("Content-Disposition", disposition);
        backend().respond("GET", QStringLiteral("/jobs/job-pdf/120001"), answer);

        const QString saved = await(api()->getPdf(QStringLiteral("/jobs/job-pdf/120001?bg=true")));
        QCOMPARE(QFileInfo(saved).fileName(), fileName);
        // In a folder of its own inside the private folder of documents written to be opened.
        QCOMPARE(QFileInfo(QFileInfo(saved).absolutePath()).absolutePath(),
                 QDir(openedDocumentsFolder()).absolutePath());
        QCOMPARE(QFileInfo(openedDocumentsFolder()).absolutePath(), QDir(m_env->temporaryFolder()).absolutePath());
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), pdf);
    }

    void pdfWithABodyIsPosted()
    {
        m_env->signIn(email);
        const QString saved = await(api()->getPdf(QStringLiteral("/individual-parts/part-labels-pdf"),
                                                  nlohmann::ordered_json{{"shorts", {"A1B2"}}}));
        QCOMPARE(QFileInfo(saved).fileName(), u"individual-parts-part-labels.pdf"_qs);
        const BackendRequest sent =
            backend().requests("POST", QStringLiteral("/individual-parts/part-labels-pdf")).value(0);
        QCOMPARE(sent.body, QByteArray(R"({"shorts":["A1B2"]})"));
    }

    void pdfErrorAnswerIsNoFile()
    {
        m_env->signIn(email);
        backend().respond("GET", QStringLiteral("/jobs/job-pdf/1"),
                          BackendResponse::error(404, QStringLiteral("Job not found")));
        expectFailure<NotFoundError>(api()->getPdf(QStringLiteral("/jobs/job-pdf/1")));
        QVERIFY(QDir(m_env->temporaryFolder()).isEmpty());
    }

    void csvFileNames_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Parameters>("parameters");
        QTest::addColumn<QString>("fileName");
        QTest::newRow("no parameters") << u"error"_qs << Parameters{} << u"error_2024-03-05_09-07-02-045_.csv"_qs;
        QTest::newRow("device for B2C") << u"device"_qs << Parameters{{u"b2c"_qs, u"true"_qs}}
                                        << u"device_2024-03-05_09-07-02-045__b2c-true.csv"_qs;
        QTest::newRow("invoice range")
            << u"invoice"_qs << Parameters{{u"start"_qs, u"2024-01-01T00:00:00.000Z"_qs}, {u"end"_qs, u"2024-01-31"_qs}}
            << u"invoice_2024-03-05_09-07-02-045__start-2024-01-01T00-00-00-000Z_end-2024-01-31.csv"_qs;
    }

    void csvFileNames()
    {
        QFETCH(QString, kind);
        QFETCH(Parameters, parameters);
        QFETCH(QString, fileName);
        QCOMPARE(ExpressApiRepository::csvFileName(kind, parameters, QDateTime(QDate(2024, 3, 5), QTime(9, 7, 2, 45))),
                 fileName);
    }

    void csvExportIsSavedInDownloads()
    {
        m_env->signIn(email);
        backend().seed(QStringLiteral("devices"), {{"device_id", "1"}, {"model", "iPhone 13"}});
        const QString saved = await(api()->downloadAuthenticatedCsv(
            QStringLiteral("device"),
            {{QStringLiteral("b2c"), QStringLiteral("true")}, {QStringLiteral("suche"), QStringLiteral("a&b c")}}));
        QCOMPARE(QFileInfo(saved).absolutePath(), QDir(m_env->downloadsFolder()).absolutePath());
        QVERIFY2(QRegularExpression(QStringLiteral("^device_\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d-\\d{3}__b2c-true_"
                                                   "suche-a&b c\\.csv$"))
                     .match(QFileInfo(saved).fileName())
                     .hasMatch(),
                 qPrintable(saved));
        const BackendRequest sent = backend().requests("GET", QStringLiteral("/exports/csv/device")).value(0);
        QCOMPARE(sent.header("accept"), QByteArray("text/csv"));
        QCOMPARE(sent.queryValue(QStringLiteral("suche")), u"a&b c"_qs);
        QFile file(saved);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("iPhone 13"));
    }

    void imageTypesFromTheFirstBytes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        QTest::newRow("png") << QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16) << u"image/png"_qs;
        QTest::newRow("jpeg") << QByteArray("\xff\xd8\xff\xe0\0\x10JFIF", 10) << u"image/jpeg"_qs;
        QTest::newRow("gif") << QByteArray("GIF89a\x01\0") << u"image/gif"_qs;
        QTest::newRow("webp") << QByteArray("RIFF\x24\0\0\0WEBPVP8 ", 16) << u"image/webp"_qs;
        QTest::newRow("heic") << QByteArray("\0\0\0\x18"
                                            "ftypheic\0\0\0\0",
                                            16)
                              << u"image/heic"_qs;
        QTest::newRow("pdf is no image") << QByteArray("%PDF-1.4\n") << QString();
        QTest::newRow("text") << QByteArray("hello world") << QString();
        QTest::newRow("nothing") << QByteArray() << QString();
    }

    void imageTypesFromTheFirstBytes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QCOMPARE(ExpressApiRepository::imageMimeType(bytes), type);
    }

    void imageUploadGoesThroughThePresignedAddress()
    {
        const TestBackend::Tokens tokens = m_env->signIn(email);
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x');
        const QString fileName = await(api()->uploadImage(QStringLiteral("users"), png));

        QVERIFY(!fileName.isEmpty());
        QCOMPARE(backend().uploadedFiles().value(fileName).bytes, png);
        QCOMPARE(backend().uploadedFiles().value(fileName).contentType, QByteArray("image/png"));
        const BackendRequest put = backend().requests().last();
        QCOMPARE(put.method, QByteArray("PUT"));
        QVERIFY(put.outsideApi);
        QVERIFY(!put.hasHeader("authorization"));
        // The presigned address's signature stays out of the log.
        const QString signature = put.queryValue(QStringLiteral("X-Signature"));
        QVERIFY(!signature.isEmpty());
        QVERIFY(!m_env->logText().contains(signature));
        QVERIFY(!m_env->logText().contains(tokens.accessToken));
    }

    void unknownImageBytesAreRefused()
    {
        m_env->signIn(email);
        try {
            await(api()->uploadImage(QStringLiteral("jobs-to-sign"), QByteArray("not an image at all")));
            QFAIL("uploaded");
        } catch (const std::runtime_error &error) {
            QCOMPARE(QString::fromUtf8(error.what()), u"Could not determine Fileformat for the image."_qs);
        }
        QVERIFY(backend().uploadedFiles().isEmpty());
        QVERIFY(backend().requests("PUT", QStringLiteral("*")).isEmpty());
    }

    void refusedUploadIsATypedError()
    {
        m_env->signIn(email);
        backend().seed(QStringLiteral("dummy"), {{"id", "1"}});
        const QUrl url(backend().origin() + u"/uploads/users-x?X-Signature=falsch"_qs);
        // The storage answers XML, which the client cannot read as JSON.
        expectFailure<FormatError>(api()->uploadFile(url, QByteArray("\xff\xd8\xff", 3), QStringLiteral("image/jpeg")));
    }

    void multipartUploadSendsFieldsAndFileAndRetriesAfter401()
    {
        m_env->signIn(email);
        backend().route("POST", QStringLiteral("/support"), [](const BackendRequest &) {
            return BackendResponse::json({{"ok", true}});
        });
        // The newest route answers first: one 401, then the route above.
        backend().respond("POST", QStringLiteral("/support"), BackendResponse::error(401, QStringLiteral("x")), 1);
        await(api()->authenticatedMultipartUpload(QStringLiteral("/support"), QByteArray("Zeile 1\nZeile 2"),
                                                  QStringLiteral("morvantis_logs.log"),
                                                  {{QStringLiteral("subject"), QStringLiteral("Drucker")},
                                                   {QStringLiteral("version"), QStringLiteral("3.12.0")}}));
        const QList<BackendRequest> sent = backend().requests("POST", QStringLiteral("/support"));
        QCOMPARE(sent.size(), 2);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/auth/refresh")), 1);
        QCOMPARE(authorization(sent[1]), u"Bearer "_qs + m_env->storedAccessToken().value());
        const QList<MultipartPart> parts = sent[1].multipartParts();
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts[0].name, u"subject"_qs);
        QCOMPARE(parts[0].data, QByteArray("Drucker"));
        QCOMPARE(parts[2].name, u"file"_qs);
        QCOMPARE(parts[2].fileName, u"morvantis_logs.log"_qs);
        QCOMPARE(parts[2].contentType, QByteArray("application/octet-stream"));
        QCOMPARE(parts[2].data, QByteArray("Zeile 1\nZeile 2"));
        QVERIFY(m_env->logText().contains(u"Sending multipart request to "_qs + backend().baseUrl() + u"/support"_qs));
    }

    void multipartUploadErrors()
    {
        m_env->signIn(email);
        backend().respond("POST", QStringLiteral("/backups/upload"),
                          BackendResponse::raw(413, "too large", "text/plain"), 1);
        const NoResponseError error = expectFailure<NoResponseError>(api()->authenticatedMultipartUpload(
            QStringLiteral("/backups/upload"), QByteArray("{}"), QStringLiteral("a.rep")));
        QCOMPARE(error.errors(), u"Failed to decode upload response"_qs);
        QCOMPARE(jsonText((*error.context())["statusCode"]), QByteArray("413"));

        backend().respond("POST", QStringLiteral("/backups/upload"),
                          BackendResponse::error(409, QStringLiteral("läuft")), 1);
        QCOMPARE(expectFailure<ConflictError>(
                     api()->authenticatedMultipartUpload(QStringLiteral("/backups/upload"), std::nullopt, QString()))
                     .errors(),
                 u"läuft"_qs);
    }

    // --- logging ---------------------------------------------------------------------------------------

    void noBodyPasswordOrTokenReachesTheLog()
    {
        const QString password = QStringLiteral("Sommer2024!geheim");
        backend().addUser({{"email", email.toStdString()}, {"first_name", "Lena"}, {"last_name", "Brandt"}}, password);

        // A sign-in as the user repository makes it, then an expired token and a refresh.
        ApiRequestOptions login;
        login.body = nlohmann::ordered_json{{"email", email.toStdString()}, {"password", password.toStdString()}};
        const auto answer = await(api()->apiRequestSingle(RequestType::post, QStringLiteral("/auth/login"), login));
        const QString signInAccess = QString::fromStdString(answer["access_token"].get<std::string>());
        const QString signInRefresh = QString::fromStdString(answer["refresh_token"].get<std::string>());
        await(AppStorage().write(AppStorage::accessTokenKey, signInAccess));
        await(AppStorage().write(AppStorage::refreshTokenKey, signInRefresh));
        const QString expired = backend().makeAccessToken(email, QDateTime::currentDateTimeUtc().addSecs(-1));
        await(AppStorage().write(AppStorage::accessTokenKey, expired));
        ApiRequestOptions update;
        update.body = nlohmann::ordered_json{{"notes", "Kundin ruft zurück"}};
        await(api()->authenticatedApiRequestSingle(RequestType::put, QStringLiteral("/jobs/120001"), update));

        const QString log = m_env->logText();
        QVERIFY(log.contains(u"Making API request: RequestType.post "_qs + backend().baseUrl() + u"/auth/login"_qs));
        QVERIFY(log.contains(u"API request to /auth/refresh completed in "_qs));
        QVERIFY(log.contains(u"wrote access_token to storage"_qs));
        const QStringList secrets = {password,
                                     signInAccess,
                                     signInRefresh,
                                     expired,
                                     m_env->storedAccessToken().value(),
                                     m_env->storedRefreshToken().value(),
                                     u"Kundin ruft"_qs};
        for (const QString &secret : secrets)
            QVERIFY2(!log.contains(secret), qPrintable(secret));
        // Not even one part of a token.
        for (const QString &part : m_env->storedAccessToken().value().split(u'.'))
            QVERIFY(!log.contains(part));
    }

    // --- answers lost --------------------------------------------------------------------------------

    // Qt's HTTP layer sends a request again when its connection closes after the request went out and
    // before an answer came, on a new connection as on a kept one. The backend may have stored a write
    // by then: it goes out once, and the caller hears that its outcome is not known.
    void aWriteWhoseAnswerIsLostIsSentOnce_data()
    {
        QTest::addColumn<int>("methodNumber"); // RequestType
        QTest::addColumn<bool>("keptAlive");   // the connection answered a read before
        QTest::addColumn<bool>("carriesBody");

        QTest::newRow("POST on a new connection") << int(RequestType::post) << false << true;
        QTest::newRow("POST on a kept connection") << int(RequestType::post) << true << true;
        QTest::newRow("PUT on a new connection") << int(RequestType::put) << false << true;
        QTest::newRow("PUT without a body on a kept connection") << int(RequestType::put) << true << false;
        QTest::newRow("DELETE on a new connection") << int(RequestType::delete_) << false << false;
        QTest::newRow("DELETE on a kept connection") << int(RequestType::delete_) << true << false;
    }

    void aWriteWhoseAnswerIsLostIsSentOnce()
    {
        QFETCH(int, methodNumber);
        const auto method = RequestType(methodNumber);
        QFETCH(bool, keptAlive);
        QFETCH(bool, carriesBody);
        m_env->signIn(email);
        if (keptAlive)
            QCOMPARE(await(api()->authenticatedApiRequestList(u"/jobs"_qs)).count, 1);
        const QByteArray verb = requestTypeVerb(method);
        backend().respond(verb, u"/customers/7"_qs, BackendResponse::dropConnection());

        ApiRequestOptions options = carriesBody ? withBody({{"name", "Dora Doppelt"}}) : ApiRequestOptions();
        const AnswerLostError lost =
            expectFailure<AnswerLostError>(api()->authenticatedApiRequestRaw(method, u"/customers/7"_qs, options));
        QCOMPARE(backend().requestCount(verb, u"/customers/7"_qs), 1);
        QVERIFY(lost.shown().contains(u"Ob gespeichert wurde, ist nicht bekannt"_qs));
        QVERIFY(!lost.shown().contains(u"127.0.0.1"_qs));

        // The client is not spoiled: the next write goes through.
        backend().clearRequests();
        backend().respond(verb, u"/customers/7"_qs, BackendResponse::json({{"id", "7"}}));
        (void)await(api()->authenticatedApiRequestRaw(method, u"/customers/7"_qs, options));
        QCOMPARE(backend().requestCount(verb, u"/customers/7"_qs), 1);
    }

    void anUploadWhoseAnswerIsLostIsSentOnce()
    {
        m_env->signIn(email);
        backend().respond("POST", u"/support"_qs, BackendResponse::dropConnection());
        (void)expectFailure<AnswerLostError>(api()->authenticatedMultipartUpload(
            u"/support"_qs, QByteArray("Protokoll"), u"log.txt"_qs, {{u"message"_qs, u"Hilfe"_qs}}));
        QCOMPARE(backend().requestCount("POST", u"/support"_qs), 1);

        // The body Qt could not rewind is still the form the backend reads.
        backend().respond("POST", u"/support"_qs, BackendResponse::json({{"ok", true}}));
        await(api()->authenticatedMultipartUpload(u"/support"_qs, QByteArray("Protokoll"), u"log.txt"_qs,
                                                  {{u"message"_qs, u"Hilfe"_qs}}));
        const QList<MultipartPart> parts = backend().requests("POST", u"/support"_qs).last().multipartParts();
        QCOMPARE(parts.size(), 2);
        QCOMPARE(parts.at(0).name, u"message"_qs);
        QCOMPARE(parts.at(0).data, QByteArray("Hilfe"));
        QCOMPARE(parts.at(1).name, u"file"_qs);
        QCOMPARE(parts.at(1).data, QByteArray("Protokoll"));
        QCOMPARE(parts.at(1).fileName, u"log.txt"_qs);
        QCOMPARE(parts.at(1).contentType, QByteArray("application/octet-stream"));
    }

    // A write whose connection was refused never left: it is no lost answer, and says why in German.
    void aRefusedConnectionIsNoLostAnswer()
    {
        m_env->signIn(email);
        ExpressApiRepository::resetForTests(QStringLiteral("http://127.0.0.1:1/api/v1"));
        const std::exception_ptr failure =
            awaitFailure(api()->authenticatedApiRequestRaw(RequestType::post, u"/customers"_qs));
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const AnswerLostError &) {
            QFAIL("a refused connection was taken for a lost answer");
        } catch (const NetworkError &refused) {
            QCOMPARE(refused.shown(), u"Der Server ist nicht erreichbar: Er hat die Verbindung abgelehnt."_qs);
        }
    }

    // While an expired token is renewed, the write it was renewed for is pending already, and it stays
    // one piece of pending work when the renewal fails.
    void aWriteIsPendingWhileItsTokenIsRenewed()
    {
        storeExpiredSession();
        backend().respond("POST", u"/auth/refresh"_qs, BackendResponse::hang(), 1);
        QStringList endings;
        QObject context;
        connect(&PendingWork::instance(), &PendingWork::ended, &context, [&](const PendingEntry &entry) {
            endings << entry.what + (entry.failed ? u": "_qs + entry.outcome : QString());
        });

        auto write = api()->authenticatedApiRequestRaw(RequestType::post, u"/jobs-to-sign"_qs,
                                                       withBody({{"job_number", "120001"}}));
        QTRY_COMPARE(backend().hangingCount(), 1);
        QCOMPARE(PendingWork::instance().count(PendingKind::write), 1);
        QCOMPARE(PendingWork::instance().running().first().what, u"Unterschriftsanfrage wird gespeichert"_qs);

        backend().releaseHanging(BackendResponse::error(503, u"Wartung"_qs));
        (void)expectFailure<UnknownError>(std::move(write));
        QCOMPARE(endings, QStringList{u"Unterschriftsanfrage wird gespeichert: Der Server meldet einen Fehler (Status "
                                      u"503): Wartung"_qs});
        QCOMPARE(backend().requestCount("POST", u"/jobs-to-sign"_qs), 0);
    }

    // --- writes in flight -------------------------------------------------------------------------------

    // Every request that changes something is pending work from its sending to its answer, named for the
    // worker, as one piece however often its token is renewed and it is sent again; a failed one says
    // so. Reads are no such work.
    void everyWriteIsPendingWorkUntilItsAnswer_data()
    {
        QTest::addColumn<int>("methodNumber"); // RequestType
        QTest::addColumn<QString>("path");
        QTest::addColumn<BackendResponse>("response");
        QTest::addColumn<bool>("tokenRefusedFirst");
        QTest::addColumn<QStringList>("ended"); // what each write that ended was, and how

        const BackendResponse created = BackendResponse::json({{"job_number", "120002"}}, 201);
        QTest::newRow("a job created") << int(RequestType::post) << u"/jobs"_qs << created << false
                                       << QStringList{u"Auftrag wird gespeichert"_qs};
        QTest::newRow("a customer refused")
            << int(RequestType::put) << u"/customers/7"_qs << BackendResponse::error(500, u"Datenbank weg"_qs) << false
            << QStringList{u"Kunde wird gespeichert: failed"_qs};
        QTest::newRow("an invoice deleted without an answer")
            << int(RequestType::delete_) << u"/invoices/3"_qs << BackendResponse::dropConnection() << false
            << QStringList{u"Rechnung wird gelöscht: failed"_qs};
        QTest::newRow("a transaction started") << int(RequestType::post) << u"/receipts/transactions"_qs << created
                                               << false << QStringList{u"Kassenvorgang wird begonnen"_qs};
        QTest::newRow("a transaction cancelled")
            << int(RequestType::put) << u"/receipts/transactions?state=CANCELLED"_qs << created << false
            << QStringList{u"Kassenvorgang wird storniert"_qs};
        QTest::newRow("sent again with a renewed token")
            << int(RequestType::post) << u"/jobs-to-sign"_qs << created << true
            << QStringList{u"Unterschriftsanfrage wird gespeichert"_qs};
        QTest::newRow("a read") << int(RequestType::get) << u"/jobs/120001"_qs << created << false << QStringList{};
    }

    void everyWriteIsPendingWorkUntilItsAnswer()
    {
        QFETCH(int, methodNumber);
        const auto method = RequestType(methodNumber);
        QFETCH(QString, path);
        QFETCH(BackendResponse, response);
        QFETCH(bool, tokenRefusedFirst);
        QFETCH(QStringList, ended);
        m_env->signIn(email);
        const QString route = path.section(u'?', 0, 0);
        const QByteArray verb = requestTypeVerb(method);
        backend().respond(verb, route, response);
        if (tokenRefusedFirst)
            backend().respond(verb, route, BackendResponse::error(401, u"jwt expired"_qs), 1);

        QStringList endings;
        int startedWrites = 0;
        QObject context;
        connect(&PendingWork::instance(), &PendingWork::started, &context,
                [&](const PendingEntry &entry) { startedWrites += entry.kind == PendingKind::write ? 1 : 0; });
        connect(&PendingWork::instance(), &PendingWork::ended, &context, [&](const PendingEntry &entry) {
            endings << entry.what + (entry.failed ? u": failed"_qs : QString());
        });
        ApiRequestOptions options = withBody({{"notes", "Display"}});
        (void)awaitFailure(api()->authenticatedApiRequestRaw(method, path, options));

        QCOMPARE(endings, ended);
        QCOMPARE(startedWrites, int(ended.size()));
        QCOMPARE(PendingWork::instance().count(), 0);
    }
};

MORVANTIS_GUILESS_TEST(ExpressApiRepositoryTest)
#include "express_api_repository_test.moc"
