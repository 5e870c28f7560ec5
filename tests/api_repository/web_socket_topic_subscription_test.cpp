#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrlQuery>

#include "api_repository/api_web_socket_client.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/unauthorized_notifier.h"
#include "api_repository/web_socket_topic_subscription.h"
#include "core/json/wire.h"
#include "core/storage/in_memory_key_store.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

using namespace std::chrono_literals;

namespace {

struct UserUpdate {
    QString email;
    QString firstName;
    bool operator==(const UserUpdate &) const = default;
};

const QString workerEmail = QStringLiteral("werkstatt@example.de");

Json user(const char *mail, const char *firstName)
{
    return {{"email", mail}, {"first_name", firstName}};
}

// Everything a subscription's stream hands on, in order.
struct Received {
    QStringList events;
    QList<UserUpdate> users;
};

// One request of the expiry test; counts itself done or failed when it ends.
struct ExpiryRequests {
    int done = 0;
    QStringList failures;
};

QCoro::Task<void> expiryTestRequest(std::shared_ptr<ExpressApiRepository> api, QString path,
                                    std::shared_ptr<ExpiryRequests> requests)
{
    try {
        co_await api->authenticatedApiRequestList(path);
    } catch (const std::exception &error) {
        requests->failures << QString::fromUtf8(error.what());
    }
    ++requests->done;
}

} // namespace

Q_DECLARE_METATYPE(UserUpdate)

class WebSocketTopicSubscriptionTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
    std::shared_ptr<Received> m_received;

    TestBackend &backend() { return m_env->backend(); }

    // Opens the "users" subscription as a repository does and records what its stream carries.
    void listen()
    {
        m_subscription = WebSocketTopicSubscription::forRecords<UserUpdate>(
            m_env->api(), QStringLiteral("users"), QStringLiteral("user"), [](const Json &data) {
                return UserUpdate{wire::requireString(data, "email"), wire::stringOr(data, "first_name")};
            });
        auto received = m_received;
        connect(m_subscription->stream(), &TopicStream::message, this, [received](const TopicMessage &message) {
            received->events.append(message.event);
            received->users.append(message.record<UserUpdate>());
        });
    }

    bool subscribed() const { return m_env->backend().subscribedTopics() == QStringList{u"users"_qs}; }

    // A frame every test can wait for: once it has arrived, everything sent before it has too.
    bool sentinelArrives()
    {
        const qsizetype before = m_received->events.size();
        backend().publish(QStringLiteral("users"), QStringLiteral("sentinel"), user("s@example.de", "S"));
        // Frames are handed on a few at a time, so the sentinel is awaited, not just the next frame.
        return QTest::qWaitFor(
            [&] { return m_received->events.size() > before && m_received->events.last() == u"sentinel"_qs; }, 5000);
    }

    QList<QByteArray> frames() const
    {
        QList<QByteArray> texts;
        for (const Json &frame : m_env->backend().receivedFrames())
            texts.append(QByteArray::fromStdString(frame.dump()));
        return texts;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn(workerEmail);
        m_received = std::make_shared<Received>();
    }

    void cleanup()
    {
        m_subscription.reset();
        m_env.reset();
    }

    void readsBeforeTheSocketOpensShareOneConnection()
    {
        listen();
        QCOMPARE(m_subscription->stream(), m_subscription->stream());
        QTRY_VERIFY(subscribed());
        QVERIFY(sentinelArrives());
        QCOMPARE(backend().webSocketConnectionCount(), 1);
        QCOMPARE(frames(), QList<QByteArray>{R"({"type":"subscribe","topics":["users"]})"});
    }

    void tokenTravelsInTheAddressAndNeverInTheLog()
    {
        const QString token = m_env->storedAccessToken().value();
        listen();
        QTRY_VERIFY(subscribed());
        const QUrl url = backend().webSocketUrls().value(0);
        QCOMPARE(url.scheme(), u"ws"_qs);
        QCOMPARE(url.path(), u"/api/v1"_qs);
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("token")), token);

        const QString log = m_env->logText();
        QVERIFY(log.contains(u"Connecting to WebSocket ws://127.0.0.1:"_qs + QString::number(backend().port()) +
                             u"/api/v1?token=***"_qs));
        for (const QString &part : token.split(u'.'))
            QVERIFY(!log.contains(part));
    }

    void socketAddressFollowsTheRestAddress_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("socket");
        QTest::newRow("http") << u"http://127.0.0.1:8080/api/v1"_qs << u"ws://127.0.0.1:8080/api/v1?token=a.b.c"_qs;
        QTest::newRow("https") << u"https://api.example.de/api/v1"_qs << u"wss://api.example.de/api/v1?token=a.b.c"_qs;
    }

    void socketAddressFollowsTheRestAddress()
    {
        QFETCH(QString, base);
        QFETCH(QString, socket);
        QCOMPARE(ApiWebSocketClient::webSocketUrl(base, QStringLiteral("a.b.c")).toString(), socket);
    }

    void backendChangesArriveAsTopicMessages()
    {
        listen();
        QTRY_VERIFY(subscribed());
        backend().createRecord(QStringLiteral("users"), user("neu@example.de", "Nina"));
        backend().updateRecord(QStringLiteral("users"), QStringLiteral("neu@example.de"), {{"first_name", "Nora"}});
        backend().deleteRecord(QStringLiteral("users"), QStringLiteral("neu@example.de"));
        backend().createRecord(QStringLiteral("jobs"), {{"job_number", "120009"}});
        QVERIFY(sentinelArrives());
        QCOMPARE(m_received->events, (QStringList{u"create"_qs, u"update"_qs, u"delete"_qs, u"sentinel"_qs}));
        QCOMPARE(m_received->users.value(1), (UserUpdate{u"neu@example.de"_qs, u"Nora"_qs}));
    }

    void framesReachOnlyTheirTopic_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<bool>("delivered");
        QTest::newRow("matching") << uR"({"topic":"users","event":"update","data":{"email":"a@b.de"}})"_qs << true;
        QTest::newRow("other topic") << uR"({"topic":"jobs","event":"update","data":{"email":"a@b.de"}})"_qs << false;
        QTest::newRow("data is a list") << uR"({"topic":"users","event":"update","data":[{"email":"a@b.de"}]})"_qs
                                        << false;
        QTest::newRow("event missing") << uR"({"topic":"users","data":{"email":"a@b.de"}})"_qs << false;
        QTest::newRow("event not text") << uR"({"topic":"users","event":3,"data":{"email":"a@b.de"}})"_qs << false;
        QTest::newRow("not JSON") << u"update users"_qs << false;
        QTest::newRow("JSON list") << uR"([{"topic":"users"}])"_qs << false;
    }

    void framesReachOnlyTheirTopic()
    {
        QFETCH(QString, frame);
        QFETCH(bool, delivered);
        listen();
        QTRY_VERIFY(subscribed());
        backend().sendRawFrame(frame);
        QVERIFY(sentinelArrives());
        QCOMPARE(m_received->events.contains(u"update"_qs), delivered);
    }

    // The socket reports a burst of buffered frames at once; they are handed on in order, and the
    // event loop gets its turns in between, so that a long burst does not freeze the screen.
    void aBurstOfFramesIsHandedOnInOrderBetweenTurnsOfTheEventLoop()
    {
        listen();
        QTRY_VERIFY(subscribed());
        constexpr int burst = 50;
        auto handedOnBeforeATurn = std::make_shared<qsizetype>(-1);
        auto received = m_received;
        connect(m_subscription->stream(), &TopicStream::message, this, [received, handedOnBeforeATurn] {
            if (received->events.size() == 1)
                QTimer::singleShot(0,
                                   [received, handedOnBeforeATurn] { *handedOnBeforeATurn = received->events.size(); });
            QThread::msleep(1); // a handler with work to do
        });
        for (int i = 0; i < burst; ++i)
            backend().publish(QStringLiteral("users"), QStringLiteral("update"),
                              user(QStringLiteral("k%1@example.de").arg(i).toUtf8().constData(), "K"));
        QVERIFY(sentinelArrives());
        QCOMPARE(m_received->events.size(), burst + 1);
        for (int i = 0; i < burst; ++i)
            QCOMPARE(m_received->users.at(i).email, QStringLiteral("k%1@example.de").arg(i));
        QTRY_VERIFY(*handedOnBeforeATurn > 0);
        QVERIFY2(*handedOnBeforeATurn < burst, QByteArray::number(*handedOnBeforeATurn));
    }

    // A long burst with one frame of hundreds of kilobytes in it arrives whole and in order. (A socket
    // that took only a bounded part of the connection at a time would wait for that frame forever.)
    void aLongBurstWithAHugeFrameArrivesWholeAndInOrder()
    {
        listen();
        QTRY_VERIFY(subscribed());
        const std::string longName(300 * 1024, 'x');
        constexpr int burst = 400;
        for (int i = 0; i < burst; ++i) {
            const std::string mail = "k" + std::to_string(i) + "@example.de";
            const std::string name = i == burst / 2 ? longName : std::string(700, char('a' + i % 26));
            backend().publish(QStringLiteral("users"), QStringLiteral("update"), user(mail.c_str(), name.c_str()));
        }
        QVERIFY(sentinelArrives());
        QCOMPARE(m_received->events.size(), burst + 1);
        for (int i = 0; i < burst; ++i) {
            QCOMPARE(m_received->users.at(i).email, QStringLiteral("k%1@example.de").arg(i));
            QCOMPARE(m_received->users.at(i).firstName.size(), i == burst / 2 ? 300 * 1024 : 700);
        }
        QCOMPARE(m_received->users.at(burst / 2).firstName, QString::fromStdString(longName));
    }

    void malformedFramesAreLoggedAndTheStreamGoesOn()
    {
        listen();
        QTRY_VERIFY(subscribed());
        backend().sendRawFrame(QStringLiteral("{\"topic\": \"users\", Kundin Müller"));
        QVERIFY(sentinelArrives());
        const QString log = m_env->logText();
        QVERIFY(log.contains(u"[WARNING] Dropped a WebSocket frame that is not a JSON object"_qs));
        QVERIFY(!log.contains(u"Kundin"_qs));
    }

    void recordThatFailsToParseIsLoggedAndTheStreamGoesOn()
    {
        listen();
        QTRY_VERIFY(subscribed());
        backend().publish(QStringLiteral("users"), QStringLiteral("update"), {{"first_name", "ohne Mail"}});
        QVERIFY(sentinelArrives());
        QCOMPARE(m_received->events, QStringList{u"sentinel"_qs});
        QVERIFY(m_env->logText().contains(u"[ERROR] Failed to parse user update: key \"email\""_qs));
    }

    void policyCloseRenewsTheTokenReconnectsAndResubscribes()
    {
        const QString first = m_env->storedAccessToken().value();
        listen();
        QTRY_VERIFY(subscribed());
        backend().closeWebSockets(1008, QStringLiteral("Token abgelaufen"));

        QTRY_COMPARE(backend().webSocketConnectionCount(), 2);
        QTRY_VERIFY(subscribed());
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/auth/refresh")), 1);
        const QString renewed = m_env->storedAccessToken().value();
        QVERIFY(renewed != first);
        QCOMPARE(QUrlQuery(backend().webSocketUrls().value(1)).queryItemValue(QStringLiteral("token")), renewed);
        QVERIFY(sentinelArrives());
    }

    // One expiry of the access token, noticed by four topics (closed with 1008) and four requests in
    // several orders: one renewal, and everything afterwards carries the renewed token.
    void oneExpiryGivesOneRenewal_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("together") << u"together"_qs;
        QTest::newRow("requests renew, topics close afterwards") << u"requests first"_qs;
        QTest::newRow("topics renew, requests while the renewal runs") << u"topics first"_qs;
    }
    void oneExpiryGivesOneRenewal()
    {
        QFETCH(QString, order);
        const QStringList topics{u"users"_qs, u"jobs"_qs, u"customers"_qs, u"shops"_qs};
        const QStringList paths{u"/customers"_qs, u"/jobs"_qs, u"/devices"_qs, u"/parts"_qs};
        // Tokens that expire in a moment, as if the program had been running for a while.
        const QString refreshToken = m_env->storedRefreshToken().value();
        m_env->storeTokens(backend().makeAccessToken(workerEmail, QDateTime::currentDateTimeUtc().addSecs(2)),
                           refreshToken);
        const QString expiring = m_env->storedAccessToken().value();

        std::vector<std::unique_ptr<WebSocketTopicSubscription>> subscriptions;
        for (const QString &topic : topics) {
            subscriptions.push_back(WebSocketTopicSubscription::forRecords<UserUpdate>(
                m_env->api(), topic, u"record"_qs, [](const Json &) { return UserUpdate{}; }));
            subscriptions.back()->stream();
        }
        QTRY_COMPARE(backend().subscribedTopics().size(), 4);
        QTRY_VERIFY_WITH_TIMEOUT(ExpressApiRepository::isTokenExpired(expiring), 5000);
        backend().clearRequests();

        auto requests = std::make_shared<ExpiryRequests>();
        auto startRequests = [&] {
            for (const QString &path : paths)
                expiryTestRequest(m_env->api(), path, requests);
        };
        if (order == u"together"_qs) {
            backend().closeWebSockets(1008, QStringLiteral("Token abgelaufen"));
            startRequests();
        } else if (order == u"requests first"_qs) {
            startRequests();
            QTRY_COMPARE(requests->done, 4);
            backend().closeWebSockets(1008, QStringLiteral("Token abgelaufen"));
        } else {
            backend().delayRoute("POST", u"/auth/refresh"_qs, 300ms);
            backend().closeWebSockets(1008, QStringLiteral("Token abgelaufen"));
            QTRY_COMPARE(backend().requestCount("POST", u"/auth/refresh"_qs), 1);
            startRequests();
        }
        QTRY_COMPARE(requests->done, 4);
        QCOMPARE(requests->failures, QStringList());
        QTRY_COMPARE(backend().webSocketConnectionCount(), 8);
        QTRY_COMPARE(backend().subscribedTopics().size(), 4);

        QCOMPARE(backend().requestCount("POST", u"/auth/refresh"_qs), 1);
        const QString renewed = m_env->storedAccessToken().value();
        QVERIFY(renewed != expiring);
        for (const QString &path : paths) {
            const QList<BackendRequest> sent = backend().requests("GET", path);
            QVERIFY(!sent.isEmpty());
            QCOMPARE(sent.last().header("authorization"), QByteArray("Bearer " + renewed.toUtf8()));
        }
        for (const QUrl &url : backend().webSocketUrls().mid(4))
            QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("token")), renewed);
        subscriptions.clear();
    }

    void tokenTheServerRefusesIsRenewed()
    {
        // Well-formed and not expired, but not the backend's own: it closes the socket with 1008.
        TestBackend elsewhere;
        const TestBackend::Tokens tokens = m_env->signIn(workerEmail);
        m_env->storeTokens(elsewhere.makeAccessToken(workerEmail, QDateTime::currentDateTimeUtc().addSecs(600)),
                           tokens.refreshToken);
        listen();
        QTRY_VERIFY(subscribed());
        QCOMPARE(backend().webSocketConnectionCount(), 2);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/auth/refresh")), 1);
    }

    void otherClosesReconnectWithoutRenewal_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("normal close") << 1000;
        QTest::newRow("going away") << 1001;
        QTest::newRow("server error") << 1011;
        QTest::newRow("connection lost") << -1;
    }

    void otherClosesReconnectWithoutRenewal()
    {
        QFETCH(int, code);
        listen();
        int reconnects = 0;
        connect(m_subscription->stream(), &TopicStream::reconnected, this, [&reconnects] { ++reconnects; });
        QTRY_VERIFY(subscribed());
        QVERIFY(sentinelArrives());
        QCOMPARE(reconnects, 0);
        if (code < 0)
            backend().abortWebSockets();
        else
            backend().closeWebSockets(code);
        QTRY_COMPARE(backend().webSocketConnectionCount(), 2);
        QTRY_VERIFY(subscribed());
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/auth/refresh")), 0);
        QVERIFY(sentinelArrives());
        // Listeners that keep copies of records hear that updates may have been missed.
        QCOMPARE(reconnects, 1);
    }

    void reconnectDelaysDoubleUpToTheMaximum()
    {
        ReconnectBackoff backoff(1s, 30s);
        QList<qint64> delays;
        for (int i = 0; i < 7; ++i)
            delays.append(backoff.next().count());
        QCOMPARE(delays, (QList<qint64>{1000, 2000, 4000, 8000, 16000, 30000, 30000}));
        backoff.reset();
        QCOMPARE(backoff.next().count(), 1000);
    }

    void reconnectAttemptsBackOffUntilTheBackendIsBack()
    {
        listen();
        QTRY_VERIFY(subscribed());
        // The token is refused and cannot be renewed for now.
        const int outage = backend().respond("POST", QStringLiteral("/auth/refresh"),
                                             BackendResponse::error(503, QStringLiteral("Wartung")));
        backend().closeWebSockets(1008);
        QTRY_VERIFY(m_env->logText().count(u"Reconnecting WebSocket in 160 ms"_qs) >= 2);
        const QString log = m_env->logText();
        QVERIFY(log.indexOf(u"in 20 ms"_qs) < log.indexOf(u"in 40 ms"_qs));
        QVERIFY(log.indexOf(u"in 40 ms"_qs) < log.indexOf(u"in 80 ms"_qs));
        QVERIFY(log.indexOf(u"in 80 ms"_qs) < log.indexOf(u"in 160 ms"_qs));
        QCOMPARE(m_env->storedAccessToken().has_value(), true);

        backend().removeRoute(outage);
        QTRY_VERIFY(subscribed());
        QVERIFY(sentinelArrives());
    }

    void endedSessionStopsReconnecting()
    {
        QSignalSpy unauthorized(&UnauthorizedNotifier::instance(), &UnauthorizedNotifier::unauthorized);
        listen();
        QTRY_VERIFY(subscribed());
        backend().revokeRefreshTokens();
        backend().closeWebSockets(1008);
        QTRY_VERIFY(m_env->logText().contains(u"WebSocket not reconnected, the session has ended"_qs));
        QCOMPARE(unauthorized.count(), 1);
        QCOMPARE(m_env->storedAccessToken(), std::nullopt);
        // Longer than the longest reconnect delay of the test environment.
        QTest::qWait(300);
        QCOMPARE(backend().webSocketConnectionCount(), 1);
        QCOMPARE(backend().requestCount("POST", QStringLiteral("/auth/refresh")), 1);
    }

    void cancelUnsubscribesClosesAndALaterReadConnectsAgain()
    {
        listen();
        QTRY_VERIFY(subscribed());
        await(m_subscription->cancel());
        QTRY_COMPARE(backend().openWebSocketCount(), 0);
        QCOMPARE(frames().value(1), QByteArray(R"({"type":"unsubscribe","topics":["users"]})"));
        // Closed on purpose: no reconnect. Time is what is tested: longer than the first reconnect delay of
        // the test environment.
        QTest::qWait(100);
        QCOMPARE(backend().webSocketConnectionCount(), 1);

        m_subscription->stream();
        QTRY_VERIFY(subscribed());
        QCOMPARE(backend().webSocketConnectionCount(), 2);
        QVERIFY(sentinelArrives());
    }

    void cancelWhileConnectingLeavesNoSocket()
    {
        listen();
        await(m_subscription->cancel());
        // Time is what is tested: a connection begun before the cancel would be open by now, and a
        // reconnect would have come (longer than the first reconnect delay of the test environment).
        QTest::qWait(100);
        QCOMPARE(backend().openWebSocketCount(), 0);
        QVERIFY(frames().isEmpty() || frames().last().contains("unsubscribe"));

        m_subscription->stream();
        QTRY_VERIFY(subscribed());
    }

    void failedConnectIsTriedAgainOnTheNextRead()
    {
        QSignalSpy unauthorized(&UnauthorizedNotifier::instance(), &UnauthorizedNotifier::unauthorized);
        await(m_env->keyStore().remove(AppStorage::accessTokenKey));
        await(m_env->keyStore().remove(AppStorage::refreshTokenKey));
        listen();
        QTRY_VERIFY(m_env->logText().contains(
            u"Failed to connect to the topics users: UnauthorizedError(code: 401): No refresh token found"_qs));
        QCOMPARE(unauthorized.count(), 1);
        QCOMPARE(backend().webSocketConnectionCount(), 0);

        m_env->signIn(workerEmail);
        m_subscription->stream();
        QTRY_VERIFY(subscribed());
    }

    void deletingTheSubscriptionClosesItsSocket()
    {
        listen();
        QTRY_VERIFY(subscribed());
        m_subscription.reset();
        QTRY_COMPARE(backend().openWebSocketCount(), 0);
    }

    // Deleted while a long burst is still being read and handed on, from inside a listener or between
    // two turns of the event loop: the socket's thread stops with it, the frames read meanwhile go
    // nowhere (a sanitizer build sees any that reached the deleted subscription) and the socket closes.
    void deletingTheSubscriptionInTheMiddleOfABurst_data()
    {
        QTest::addColumn<bool>("fromTheListener");
        QTest::newRow("from the listener") << true;
        QTest::newRow("between two turns") << false;
    }

    void deletingTheSubscriptionInTheMiddleOfABurst()
    {
        QFETCH(bool, fromTheListener);
        listen();
        QTRY_VERIFY(subscribed());
        auto handedOnBeforeTheDeletion = std::make_shared<qsizetype>(-1);
        auto received = m_received;
        connect(m_subscription->stream(), &TopicStream::message, this,
                [this, fromTheListener, received, handedOnBeforeTheDeletion] {
                    if (received->events.size() != 1)
                        return;
                    auto remove = [this, received, handedOnBeforeTheDeletion] {
                        *handedOnBeforeTheDeletion = received->events.size();
                        m_subscription.reset();
                    };
                    if (fromTheListener)
                        remove();
                    else
                        QTimer::singleShot(0, this, remove);
                });
        constexpr int burst = 5000;
        for (int i = 0; i < burst; ++i)
            backend().publish(QStringLiteral("users"), QStringLiteral("update"),
                              user(QStringLiteral("k%1@example.de").arg(i).toUtf8().constData(), "K"));
        QTRY_VERIFY(!m_subscription);
        QTRY_COMPARE(backend().openWebSocketCount(), 0);
        // The burst was still coming in when the subscription went.
        QVERIFY2(*handedOnBeforeTheDeletion < burst, QByteArray::number(*handedOnBeforeTheDeletion));
    }

    void everySubscriptionHasItsOwnSocket()
    {
        listen();
        auto jobs = std::make_unique<WebSocketTopicSubscription>(
            m_env->api(), QStringList{u"jobs"_qs}, [](const QString &, const Json &) { return QVariant(); },
            WebSocketTopicSubscription::parseErrorLogger(QStringLiteral("job")));
        jobs->stream();
        QTRY_COMPARE(backend().subscribedTopics(), (QStringList{u"jobs"_qs, u"users"_qs}));
        QCOMPARE(backend().openWebSocketCount(), 2);
        backend().publish(QStringLiteral("jobs"), QStringLiteral("update"), {{"job_number", "1"}});
        QVERIFY(sentinelArrives());
        QCOMPARE(m_received->events, QStringList{u"sentinel"_qs});
    }
};

MORVANTIS_GUILESS_TEST(WebSocketTopicSubscriptionTest)
#include "web_socket_topic_subscription_test.moc"
