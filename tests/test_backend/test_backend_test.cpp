/*
 * Drives TestBackend over real HTTP and compares the answers with what the backend object reports
 * or was told to do. init() builds a new backend, a new network manager and an access token before
 * a test function or data row runs, and cleanup() takes them down, so records, routes and logged
 * requests do not carry over. Tests mostly use call(), which runs the coroutine send() to its end
 * and hands back a plain Reply. A test that has to act while a request is open keeps the task from
 * send() and awaits it later. The token in m_token goes out by default; tests clear it, replace it
 * or pass `withToken` as false to act as somebody else or as nobody.
 */
#include <QCoro/QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTest>

#include "support/await.h"
#include "support/demo_data.h"
#include "support/test_backend.h"
#include "support/test_main.h"

using namespace std::chrono_literals;

namespace {

// Copied out of the QNetworkReply by send(), so it stays usable after the network object is
// deleted.
struct Reply {
    // Stays 0 when the connection ended before an HTTP status arrived; tests of dropped
    // connections therefore look at `error`.
    int status = 0;
    QByteArray body;
    // Qt sets this for HTTP statuses such as 401 or 500 too, so a value other than NoError does
    // not by itself mean that the connection failed.
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray contentDisposition;
    QByteArray setCookie;

    // Parses anew on each call and throws if the body is not JSON; for a deliberately broken
    // answer compare `body` instead.
    Json json() const { return Json::parse(body.constBegin(), body.constEnd()); }
};

// Installed into every backend of this test run, as a domain's routes file would be.
MORVANTIS_TEST_BACKEND_EXTENSION(test_backend_test_parts, [](TestBackend &backend) {
    // Parts are identified by their `sku`, which the client sends, as
    // idsFollowTheCollectionsKeys() expects.
    backend.configureCollection(QStringLiteral("parts"),
                                {.idKey = QStringLiteral("sku"), .topic = QStringLiteral("teile")});
    // `:sku` captures one path segment: /parts/DSP-13/stock gives the parameter DSP-13. The
    // handler looks up no record, so the route answers for parts that were not seeded, with the
    // fixed stock of 4 that the routing test expects.
    backend.route("GET", QStringLiteral("/parts/:sku/stock"), [](const BackendRequest &request) {
        return BackendResponse::json(
            {{"sku", request.params.value(QStringLiteral("sku")).toStdString()}, {"stock", 4}});
    });
})

} // namespace

// QtTest runs the argument-free private slots as tests; a slot ending in `_data` fills the table
// for its namesake, which then runs once per row.
class TestBackendTest : public QObject {
    Q_OBJECT

private:
    // Declared before the network manager and so destroyed after it, the same order cleanup()
    // uses.
    std::unique_ptr<TestBackend> m_backend;
    std::unique_ptr<QNetworkAccessManager> m_network;
    // While this is empty, send() leaves out the Authorization header.
    QString m_token;

    // The parameters are taken by value because the coroutine is suspended while the request runs;
    // references to a caller's temporaries would dangle by then. A QCoro task starts at once, so
    // the request is already under way when send() returns, which the tests with held answers
    // depend on.
    QCoro::Task<Reply> send(QByteArray method, QString path, QByteArray body = {},
                            QList<QPair<QByteArray, QByteArray>> headers = {}, bool withToken = true)
    {
        // A whole address (a presigned upload's) as given, else a path below the API root.
        QNetworkRequest request(QUrl(path.startsWith(u"http"_qs) ? path : m_backend->baseUrl() + path));
        // Cookies only as each test sets them.
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        if (withToken && !m_token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + m_token.toLatin1());
        if (!body.isEmpty())
            request.setRawHeader("Content-Type", "application/json");
        // These come last because setRawHeader() replaces a header of the same name: an upload's
        // image/png takes the place of the JSON type set above.
        for (const auto &[name, value] : headers)
            request.setRawHeader(name, value);
        // The caller owns the reply, yet it is also a child of the manager. A task has to finish
        // before cleanup() deletes the manager, or this pointer would be left dangling.
        std::unique_ptr<QNetworkReply> reply(m_network->sendCustomRequest(request, method, body));
        // Resumes once the reply has finished, whether well or not; a network error does not throw
        // but ends up in `error`.
        co_await reply.get();
        Reply result;
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.body = reply->readAll();
        result.error = reply->error();
        result.contentDisposition = reply->rawHeader("Content-Disposition");
        result.setCookie = reply->rawHeader("Set-Cookie");
        co_return result;
    }

    // The blocking form of send(): the answer is in when it returns, so the next statement can
    // check the backend's state.
    Reply call(QByteArray method, QString path, QByteArray body = {}, QList<QPair<QByteArray, QByteArray>> headers = {},
               bool withToken = true)
    {
        return await(send(std::move(method), std::move(path), std::move(body), std::move(headers), withToken));
    }

private Q_SLOTS:
    void init()
    {
        m_backend = std::make_unique<TestBackend>();
        m_network = std::make_unique<QNetworkAccessManager>();
        // A failure here makes QtTest skip the test function, so no test runs against a backend
        // that does not listen.
        QVERIFY(m_backend->isListening());
        // Issued directly, without a login: no account has been added at this point. The address
        // is the one that tokensAndSessions() later signs in and out.
        m_token = m_backend->issueTokens(QStringLiteral("werkstatt@example.de")).accessToken;
    }

    void cleanup()
    {
        // The client goes first, so its replies and connections are gone before the server they
        // talk to.
        m_network.reset();
        m_backend.reset();
    }

    void listensOnLoopbackOnly()
    {
        // Only the two fixed ends of the address are compared; the port between them is left open.
        QVERIFY(m_backend->baseUrl().startsWith(u"http://127.0.0.1:"_qs));
        QVERIFY(m_backend->baseUrl().endsWith(u"/api/v1"_qs));
    }

    void collectionsCreateReadUpdateDelete()
    {
        const Reply created = call("POST", QStringLiteral("/customers"), R"({"first_name":"Jürgen","city":"Berlin"})");
        QCOMPARE(created.status, 201);
        // The number comes as a JSON string, and an empty collection starts at "1".
        const QString number = QString::fromStdString(created.json()["customer_number"].get<std::string>());
        QCOMPARE(number, u"1"_qs);

        // Keys the update does not send stay.
        const Reply updated = call("PUT", u"/customers/"_qs + number, R"({"city":"Potsdam"})");
        QCOMPARE(updated.status, 200);
        // Comparing the dumped text checks the key order as well: the keys sent at creation keep
        // their places, and the generated number stands last.
        QCOMPARE(QByteArray::fromStdString(updated.json().dump()),
                 QByteArray(R"({"first_name":"Jürgen","city":"Potsdam","customer_number":"1"})"));
        QCOMPARE(call("GET", u"/customers/"_qs + number).json()["city"].get<std::string>(), std::string("Potsdam"));

        QCOMPARE(call("DELETE", u"/customers/"_qs + number).status, 200);
        QCOMPARE(call("GET", u"/customers/"_qs + number).status, 404);
        // An update of an unknown record is refused and does not create it.
        QCOMPARE(call("PUT", QStringLiteral("/customers/9"), R"({"a":1})").status, 404);
        QCOMPARE(call("POST", QStringLiteral("/customers"), "kein JSON").status, 400);
    }

    void idsFollowTheCollectionsKeys()
    {
        // The seeded key is the integer 1, so the next one has to be 2 and an integer too, unlike
        // the string numbers of customers.
        m_backend->seed(QStringLiteral("branches"), {{"branch_number", 1}, {"name", "Mitte"}});
        const Reply branch = call("POST", QStringLiteral("/branches"), R"({"name":"Spandau"})");
        QVERIFY(branch.json()["branch_number"].is_number_integer());
        QCOMPARE(branch.json()["branch_number"].get<int>(), 2);
        const Reply part = call("POST", QStringLiteral("/parts"), R"({"sku":"DSP-13","name":"Display"})");
        QCOMPARE(part.json()["sku"].get<std::string>(), std::string("DSP-13"));
        QCOMPARE(call("GET", QStringLiteral("/parts/DSP-13")).status, 200);
        // A key sent with the record is kept.
        QVERIFY(m_backend->record(QStringLiteral("parts"), QStringLiteral("DSP-13")).has_value());
    }

    // `numbers` holds the job numbers expected on the page, in order; `count` is the number of
    // hits before paging, so it can exceed the length of the list.
    void listsPageSearchAndFilter_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("numbers");
        QTest::addColumn<int>("count");
        QTest::newRow("everything") << QString() << QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs} << 4;
        // Skipping one of four jobs and taking two leaves 2 and 3, while the count stays 4.
        QTest::newRow("page") << u"take=2&skip=1"_qs << QStringList{u"2"_qs, u"3"_qs} << 4;
        QTest::newRow("past the end") << u"take=25&skip=25"_qs << QStringList{} << 4;
        // `count` and `offset` work like `take` and `skip`: offset 3 leaves only the fourth job.
        QTest::newRow("count and offset") << u"count=1&offset=3"_qs << QStringList{u"4"_qs} << 4;
        QTest::newRow("search in nested values")
            << u"take=25&skip=0&all=iphone"_qs << QStringList{u"1"_qs, u"3"_qs} << 2;
        // An empty search term counts as no search, not as one without hits.
        QTest::newRow("empty search") << u"take=25&skip=0&all="_qs << QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs}
                                      << 4;
        // The query carries the text 2 while the record holds the integer 2; the filter has to
        // match them.
        QTest::newRow("field filter") << u"branch_number=2"_qs << QStringList{u"3"_qs} << 1;
        QTest::newRow("unknown filter ignored")
            << u"relations=false&bg=true"_qs << QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs} << 4;
        // %26 has to be decoded after the query is split at its & signs; decoded earlier, it would
        // cut the term down to "a".
        QTest::newRow("encoded search") << u"all=a%26b"_qs << QStringList{u"4"_qs} << 1;
    }

    void listsPageSearchAndFilter()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, numbers);
        QFETCH(int, count);
        // The records carry no job number, so the backend numbers them "1" to "4" in this order;
        // the table's expectations rest on that.
        m_backend->seedMany(QStringLiteral("jobs"), {{{"branch_number", 1}, {"device", {{"model", "iPhone 13"}}}},
                                                     {{"branch_number", 1}, {"device", {{"model", "Galaxy S21"}}}},
                                                     {{"branch_number", 2}, {"device", {{"model", "iPhone 12"}}}},
                                                     {{"branch_number", 1}, {"notes", "a&b"}}});
        const Json answer = call("GET", u"/jobs?"_qs + query).json();
        QStringList found;
        for (const Json &job : answer["entities"])
            found.append(QString::fromStdString(job["job_number"].get<std::string>()));
        QCOMPARE(found, numbers);
        QCOMPARE(answer["count"].get<int>(), count);
    }

    void tokensAndSessions()
    {
        // Added with capitals but signed in below in lower case, so the login must ignore the case
        // of the address.
        m_backend->addAccount(QStringLiteral("Werkstatt@Example.de"), QStringLiteral("geheim"));
        QCOMPARE(call("GET", QStringLiteral("/jobs"), {}, {}, false).status, 401);
        QCOMPARE(call("POST", QStringLiteral("/auth/login"), R"({"email":"werkstatt@example.de","password":"falsch"})")
                     .status,
                 401);
        // A missing password is a malformed request (400), not a failed login (401).
        QCOMPARE(call("POST", QStringLiteral("/auth/login"), R"({"email":"werkstatt@example.de"})").status, 400);

        const Reply login =
            call("POST", QStringLiteral("/auth/login"), R"({"email":"werkstatt@example.de","password":"geheim"})");
        QCOMPARE(login.status, 200);
        const QString refresh = QString::fromStdString(login.json()["refresh_token"].get<std::string>());
        // The refresh token comes both in the body and as a cookie; only the beginning is
        // compared, since cookie attributes may follow the value.
        QVERIFY(login.setCookie.startsWith(QByteArray("refreshToken=" + refresh.toLatin1())));
        QVERIFY(m_backend->verifyAccessToken(QString::fromStdString(login.json()["access_token"].get<std::string>())));

        // A refresh token is good for one refresh.
        const QList<QPair<QByteArray, QByteArray>> cookie{{"Cookie", "theme=dark; refreshToken=" + refresh.toLatin1()}};
        // The token stands behind another cookie, so the backend has to pick it out by name. No
        // access token is sent: the cookie alone must be enough.
        const Reply renewed = call("POST", QStringLiteral("/auth/refresh"), {}, cookie, false);
        QCOMPARE(renewed.status, 200);
        QCOMPARE(call("POST", QStringLiteral("/auth/refresh"), {}, cookie, false).status, 401);

        // Signing out revokes the user's refresh tokens.
        const QString next = QString::fromStdString(renewed.json()["refresh_token"].get<std::string>());
        QVERIFY(m_backend->isRefreshTokenValid(next));
        // Sends no cookie; the access token from init() belongs to the same user and tells whose
        // refresh tokens to revoke.
        QCOMPARE(call("POST", QStringLiteral("/auth/logout")).status, 200);
        QVERIFY(!m_backend->isRefreshTokenValid(next));
    }

    void accessTokensCarryTheirExpiry()
    {
        const QString email = QStringLiteral("werkstatt@example.de");
        QVERIFY(m_backend->verifyAccessToken(
            m_backend->makeAccessToken(email, QDateTime::currentDateTimeUtc().addSecs(5))));
        // One second in the past: the token is well formed, and only its expiry can get it
        // refused.
        m_token = m_backend->makeAccessToken(email, QDateTime::currentDateTimeUtc().addSecs(-1));
        QCOMPARE(call("GET", QStringLiteral("/jobs")).status, 401);

        // This token has 60 seconds left but comes from a second backend, so the 401 shows that a
        // backend accepts only its own tokens.
        TestBackend other;
        m_token = other.makeAccessToken(email, QDateTime::currentDateTimeUtc().addSecs(60));
        QCOMPARE(call("GET", QStringLiteral("/jobs")).status, 401);

        // With a negative lifetime, a token has already been expired for ten seconds when it is
        // issued.
        m_backend->setAccessTokenLifetime(-10s);
        QVERIFY(!m_backend->verifyAccessToken(m_backend->issueTokens(email).accessToken));
    }

    void routesCaptureAndTheNewestWins()
    {
        QCOMPARE(call("GET", QStringLiteral("/parts/DSP-13/stock")).json()["stock"].get<int>(), 4);
        // The pattern is wider than the extension's route but newer, so it wins. The last argument
        // limits it to one answer.
        m_backend->respond("GET", QStringLiteral("/parts/*"), BackendResponse::error(418, QStringLiteral("Teepause")),
                           1);
        const Reply overridden = call("GET", QStringLiteral("/parts/DSP-13/stock"));
        QCOMPARE(overridden.status, 418);
        QCOMPARE(overridden.json()["errors"].get<std::string>(), std::string("Teepause"));
        // Used up: the earlier route answers again.
        QCOMPARE(call("GET", QStringLiteral("/parts/DSP-13/stock")).status, 200);
        // Fixed answers come whatever the token; routes need one.
        m_token.clear();
        QCOMPARE(call("GET", QStringLiteral("/parts/DSP-13/stock")).status, 401);
        // The same request without a token was refused just before; now the fixed answer comes
        // through. Its broken JSON must arrive unchanged, hence the comparison of the raw body.
        m_backend->respond("*", QStringLiteral("/parts/DSP-13/stock"),
                           BackendResponse::raw(200, "{kaputt", "application/json"));
        QCOMPARE(call("GET", QStringLiteral("/parts/DSP-13/stock")).body, QByteArray("{kaputt"));
    }

    void requestLogKeepsWhatArrived()
    {
        call("POST", QStringLiteral("/jobs?notify=true&text=a%20b"), R"({"notes":"x"})", {{"X-Trace", "7"}});
        // value(0) gives a default-constructed request if nothing was logged, so the comparisons
        // fail instead of reading past the end. The path is matched without the query.
        const BackendRequest logged = m_backend->requests("POST", QStringLiteral("/jobs")).value(0);
        // The logged path includes the API root but not the query.
        QCOMPARE(logged.fullPath, u"/api/v1/jobs"_qs);
        QCOMPARE(logged.queryValue(QStringLiteral("text")), u"a b"_qs);
        // Sent as X-Trace and asked for in lower case: header names are matched regardless of
        // case.
        QCOMPARE(logged.header("x-trace"), QByteArray("7"));
        QCOMPARE(logged.body, QByteArray(R"({"notes":"x"})"));
        QCOMPARE(logged.userEmail, u"werkstatt@example.de"_qs);
        QCOMPARE(m_backend->requestCount("POST", QStringLiteral("/jobs")), 1);
        m_backend->clearRequests();
        QVERIFY(m_backend->requests().isEmpty());
    }

    void slowHangingAndDroppedAnswers()
    {
        m_backend->respond("GET", QStringLiteral("/slow"), BackendResponse::json({{"a", 1}}).delayed(120ms));
        QElapsedTimer elapsed;
        elapsed.start();
        QCOMPARE(call("GET", QStringLiteral("/slow")).status, 200);
        // The bound is 20 ms below the delay, so a timer that fires slightly early does not fail
        // the test.
        QVERIFY(elapsed.elapsed() >= 100);

        m_backend->respond("GET", QStringLiteral("/hang"), BackendResponse::hang());
        // Not awaited yet: call() would block here, and the release below would never be reached.
        auto waiting = send("GET", QStringLiteral("/hang"));
        // Runs the event loop until the request has arrived; released earlier, there would be no
        // held answer to complete.
        QTRY_COMPARE(m_backend->hangingCount(), 1);
        m_backend->releaseHanging(BackendResponse::error(504, QStringLiteral("zu spät")));
        QCOMPARE(await(std::move(waiting)).status, 504);

        m_backend->respond("GET", QStringLiteral("/drop"), BackendResponse::dropConnection());
        QCOMPARE(call("GET", QStringLiteral("/drop")).error, QNetworkReply::RemoteHostClosedError);

        // A backend that goes away while an answer is held closes the connection.
        auto held = send("GET", QStringLiteral("/hang"));
        // The rule for /hang has no limit on its uses, so it holds this second request as well.
        QTRY_COMPARE(m_backend->hangingCount(), 1);
        m_backend.reset();
        QVERIFY(await(std::move(held)).error != QNetworkReply::NoError);
        m_backend = std::make_unique<TestBackend>();
    }

    // A presigned upload is faulted through a pattern that names the upload addresses; the API's own
    // patterns, however wide, never take it.
    void uploadAddressesAnswerRulesOfTheirOwn()
    {
        // Fetches a new pair per call: the name is the key in uploadedFiles(), and the URL is a
        // whole address, which send() uses as it stands.
        const auto uploadAddress = [this] {
            const Json answer = call("GET", QStringLiteral("/jobs/file-upload-url")).json();
            return std::pair(QString::fromStdString(answer["fileName"].get<std::string>()),
                             QString::fromStdString(answer["uploadUrl"].get<std::string>()));
        };
        const QList<QPair<QByteArray, QByteArray>> png{{"Content-Type", "image/png"}};

        const auto [refusedName, refusedUrl] = uploadAddress();
        m_backend->respond("PUT", QStringLiteral("/uploads/*"), BackendResponse::error(500, QStringLiteral("voll")), 1);
        // Sent without a token: a presigned address carries its own permission.
        QCOMPARE(call("PUT", refusedUrl, "bild", png, false).status, 500);
        // respond() answers in place of the normal handling, so the refused file must not have
        // been stored.
        QVERIFY(!m_backend->uploadedFiles().contains(refusedName));

        const auto [lostName, lostUrl] = uploadAddress();
        // For good: the network stack sends a PUT whose connection closed once more by itself.
        const int lost =
            m_backend->faultAfterHandling("PUT", QStringLiteral("/uploads/*"), BackendResponse::dropConnection());
        QCOMPARE(call("PUT", lostUrl, "bild", png, false).error, QNetworkReply::RemoteHostClosedError);
        // faultAfterHandling() lets the upload take effect first: the client sees a closed
        // connection, yet the file is there.
        QCOMPARE(m_backend->uploadedFiles().value(lostName).bytes, QByteArray("bild"));
        // Without this, the upload rule would also hit the third upload, which has to succeed.
        m_backend->removeRoute(lost);

        const auto [name, url] = uploadAddress();
        m_backend->respond("*", QStringLiteral("/*"), BackendResponse::error(418, QStringLiteral("Teepause")));
        m_backend->faultAfterHandling("*", QStringLiteral("/*"), BackendResponse::dropConnection());
        QCOMPARE(call("PUT", url, "bild", png, false).status, 200);
        QCOMPARE(m_backend->uploadedFiles().value(name).bytes, QByteArray("bild"));
        // Shows that the wide rules really were in force while the upload passed them by. The
        // dropped connection prevails over the 418 set before it.
        QCOMPARE(call("GET", QStringLiteral("/jobs")).error, QNetworkReply::RemoteHostClosedError);
    }

    void documentsAndExports()
    {
        // No invoice was seeded; the document is made for whatever number the path names.
        const Reply pdf = call("GET", QStringLiteral("/invoices/invoice-pdf/RE-1001?bg=true"));
        QVERIFY(pdf.body.startsWith("%PDF-"));
        QVERIFY(pdf.body.trimmed().endsWith("%%EOF"));
        // The file name is put together from the path: invoices, invoice and RE-1001.
        QCOMPARE(pdf.contentDisposition, QByteArray(R"(attachment; filename="invoices-invoice-RE-1001.pdf")"));

        m_backend->seedMany(QStringLiteral("errors"),
                            {{{"name", "Displaybruch"}, {"description", "Glas; Touch"}}, {{"name", "Akku"}}});
        // The export is named in the singular, while the collection it reads is `errors`.
        const Reply csv = call("GET", QStringLiteral("/exports/csv/error"));
        QCOMPARE(csv.contentDisposition, QByteArray(R"(attachment; filename="error.csv")"));
        // The columns follow the records' keys, with the generated index last. A value containing
        // the separator is quoted, a missing one stays empty (`Akku;;2`), and the last row has no
        // line break after it.
        QCOMPARE(csv.body, QByteArray("name;description;error_index\r\nDisplaybruch;\"Glas; Touch\";1\r\nAkku;;2"));
    }

    // As a real backend does, a job or purchase that carries a field of the other domain is refused.
    void extraFieldsGoOnlyWithTheirDomain_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("refusal"); // empty: accepted
        // Both texts are compared in full with the `errors` value of the answer, so they must
        // match the backend's wording exactly.
        const QString notOfJobs = u"ef-2 is not an extra field of jobs"_qs;
        const QString notOfPurchases = u"ef-1 is not an extra field of bought devices"_qs;
        QTest::newRow("new job, its own field") << QByteArray("POST") << u"/jobs"_qs << u"ef-1"_qs << QString();
        QTest::newRow("new job, a purchase field") << QByteArray("POST") << u"/jobs"_qs << u"ef-2"_qs << notOfJobs;
        QTest::newRow("changed job, a purchase field")
            << QByteArray("PUT") << u"/jobs/J-1"_qs << u"ef-2"_qs << notOfJobs;
        QTest::newRow("kiosk job, a purchase field")
            << QByteArray("POST") << u"/jobs/public/kiosk/7"_qs << u"ef-2"_qs << notOfJobs;
        // Only a field the shop declares for the other domain is refused; ef-9 is declared nowhere
        // and passes.
        QTest::newRow("job, a field no shop knows") << QByteArray("POST") << u"/jobs"_qs << u"ef-9"_qs << QString();
        QTest::newRow("new purchase, its own field")
            << QByteArray("POST") << u"/bought-devices"_qs << u"ef-2"_qs << QString();
        QTest::newRow("new purchase, a job field")
            << QByteArray("POST") << u"/bought-devices"_qs << u"ef-1"_qs << notOfPurchases;
        QTest::newRow("changed purchase, a job field")
            << QByteArray("PUT") << u"/bought-devices/B-1"_qs << u"ef-1"_qs << notOfPurchases;
    }
    void extraFieldsGoOnlyWithTheirDomain()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, field);
        QFETCH(QString, refusal);
        // Declares ef-1 for jobs and ef-2 for bought devices; the refusals in the table follow
        // from this assignment. The 7 is also the shop number in the kiosk path.
        m_backend->seed(QStringLiteral("shops"),
                        {{"shop_number", 7},
                         {"extra_fields", Json::array({{{"extra_field_id", "ef-1"}, {"domain", "job"}},
                                                       {{"extra_field_id", "ef-2"}, {"domain", "bought_device"}}})}});
        // The PUT rows need existing records, or they would test a missing record instead of the
        // extra field.
        m_backend->seed(QStringLiteral("jobs"), {{"job_number", "J-1"}});
        m_backend->seed(QStringLiteral("bought-devices"), {{"bought_device_id", "B-1"}});
        const char *listKey = path.startsWith(u"/jobs"_qs) ? "job_extra_fields" : "bought_device_extra_fields";
        // The value is null, so a refusal can only be due to the field's id.
        const Json body = {{listKey, Json::array({{{"extra_field_id", field.toStdString()}, {"value", nullptr}}})}};
        const Reply reply = call(method, path, QByteArray::fromStdString(body.dump()));
        if (refusal.isEmpty()) {
            // Creating and changing answer with different statuses, and the table holds both
            // kinds. On failure the body is printed, as it carries the reason.
            QVERIFY2(reply.status == 200 || reply.status == 201, reply.body.constData());
        } else {
            QCOMPARE(reply.status, 400);
            QCOMPARE(QString::fromStdString(reply.json()["errors"].get<std::string>()), refusal);
        }
    }

    void demoShopSignsIn()
    {
        const DemoSignIn demo = seedDemoData(*m_backend, QStringLiteral("Werkstatt!2024"));
        QCOMPARE(demo.password, u"Werkstatt!2024"_qs);
        // Drops the token from init(), so what follows rests on the demo account's own login.
        m_token.clear();
        const Reply login =
            call("POST", QStringLiteral("/auth/login"),
                 QByteArray::fromStdString(
                     Json{{"email", demo.email.toStdString()}, {"password", demo.password.toStdString()}}.dump()));
        QCOMPARE(login.status, 200);
        m_token = QString::fromStdString(login.json()["access_token"].get<std::string>());
        const Json current = call("GET", QStringLiteral("/users/current")).json();
        QCOMPARE(current["email"].get<std::string>(), demo.email.toStdString());
        QVERIFY(current["admin"].get<bool>());
        QCOMPARE(call("GET", u"/shops/"_qs + QString::number(demo.shopNumber)).status, 200);
        // The collection's name is the failure message; without it, a failing round of the loop
        // could not be told apart.
        for (const char *collection : {"branches", "status", "devices", "errors", "customers", "jobs"})
            QVERIFY2(call("GET", u"/"_qs + QString::fromLatin1(collection)).json()["count"].get<int>() > 0, collection);
    }

    // What the start-up output says about the stamping terminal's own PIN follows what the terminal is told:
    // none yet, so it asks for one before first use; once set, the PIN itself.
    void demoPinLinesFollowTheStampingTerminalsPin()
    {
        const DemoSignIn demo = seedDemoData(*m_backend, QStringLiteral("Werkstatt!2024"));
        // Builds the lines anew on each call, so it sees the PIN set in between. No matching line
        // gives an empty string, on which both checks fail; several come joined, so the failure
        // output shows them.
        const auto terminalLine = [this, &demo] {
            const QStringList lines = demoPinLines(*m_backend, demo).filter(u"Stempel-Terminal"_qs);
            return lines.size() == 1 ? lines.first() : lines.join(u" | "_qs);
        };
        QCOMPARE(call("GET", QStringLiteral("/time-terminal/status")).json()["has_exit_pin"].get<bool>(), false);
        QVERIFY2(terminalLine().contains(u"asks for one (4 to 8 digits) before first use"_qs),
                 qPrintable(terminalLine()));
        // Set through the API as a client would, so the check below also covers the way from the
        // request to the start-up lines.
        QCOMPARE(call("PUT", QStringLiteral("/time-terminal/exit-pin"), R"({"pin":"2468"})").status, 200);
        QCOMPARE(call("GET", QStringLiteral("/time-terminal/status")).json()["has_exit_pin"].get<bool>(), true);
        QVERIFY2(terminalLine().endsWith(u"to leave or change its branch: 2468"_qs), qPrintable(terminalLine()));
    }
};

// The moc output is included below because a class with Q_OBJECT that is defined in a .cpp file
// needs it in the same translation unit.
MORVANTIS_GUILESS_TEST(TestBackendTest)
#include "test_backend_test.moc"
