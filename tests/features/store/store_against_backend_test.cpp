/*
 * Drives StoreBloc through the API repositories against a test backend and checks requests, topic
 * subscriptions, cached logo bytes and the resulting state. Each test starts on a new backend
 * seeded with shops 7 and 8, signs a worker in, sends events to the bloc and polls until the
 * answers have arrived. Who is signed in decides which shop and workers come back. The cache is
 * shared between tests and therefore emptied before and after each one.
 */
#include <QTest>
#include <QUrlQuery>

#include "core/local_cache.h"
#include "features/store/blocs/store_bloc.h"
#include "shop_repository/api_shop_repository.h"
#include "statistics_repository/api_statistics_repository.h"
#include "support/api_test_environment.h"
#include "support/shop_records.h"
#include "support/state_recorder.h"
#include "support/test_main.h"
#include "user_repository/api_user_repository.h"

using namespace store;

namespace {

const QString anna = QStringLiteral("anna@example.de");
const QString carl = QStringLiteral("carl@example.de");
const QString ben = QStringLiteral("ben@example.de");

// The users route finds a session's own record by this email, and shop_number decides which
// colleagues that session sees.
Json workerRecord(const QString &email, const char *firstName, int shopNumber)
{
    return Json{
        {"email", email.toStdString()}, {"first_name", firstName}, {"last_name", "Berg"}, {"shop_number", shopNumber}};
}

// A missing list gives an empty result, so a comparison fails with readable addresses instead of
// reading an empty optional.
QStringList emails(const std::optional<QList<User>> &users)
{
    QStringList result;
    for (const User &user : users.value_or(QList<User>{}))
        result << user.email;
    return result;
}

} // namespace

// The shop state on the real repositories, client and test backend: two shops, each with its workers
// and logo.
class StoreAgainstBackendTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        cache().clear();
        m_env = std::make_unique<ApiTestEnvironment>();
        TestBackend &backend = m_env->backend();
        backend.seed(QStringLiteral("shops"),
                     shopRecord(7, QStringLiteral("Handy Klinik"), logoAddress(backend, QStringLiteral("7.png"))));
        backend.seed(QStringLiteral("shops"),
                     shopRecord(8, QStringLiteral("Reparatur Eck"), logoAddress(backend, QStringLiteral("8.png"))));
        backend.seed(QStringLiteral("users"), workerRecord(anna, "Anna", 7));
        backend.seed(QStringLiteral("users"), workerRecord(carl, "Carl", 7));
        backend.seed(QStringLiteral("users"), workerRecord(ben, "Ben", 8));
        // Each session sees the workers of its own shop only.
        backend.route("GET", QStringLiteral("/users"), [&backend](const BackendRequest &request) {
            // A session without a user record gets an empty list with count 0. Anna's record has
            // shop 7, so she gets Anna and Carl; Ben's has shop 8, so he gets himself alone.
            const std::optional<Json> self = backend.record(QStringLiteral("users"), request.userEmail);
            Json entities = Json::array();
            for (const Json &user : backend.records(QStringLiteral("users")))
                if (self && user["shop_number"] == (*self)["shop_number"])
                    entities.push_back(user);
            return BackendResponse::json({{"entities", entities}, {"count", entities.size()}});
        });

        m_bloc = std::make_unique<StoreBloc>(std::make_shared<ApiStatisticsRepository>(m_env->api()),
                                             std::make_shared<ApiShopRepository>(m_env->api()),
                                             std::make_shared<ApiUserRepository>(m_env->api()));
    }

    void cleanup()
    {
        // The bloc's repositories were built on the environment's api, so the bloc goes first.
        m_bloc.reset();
        m_env.reset();
        cache().clear();
    }

    void firstLoadAsksForEverythingOnceAndTheNextOnlyForTheShop()
    {
        m_env->signIn(anna);
        loadStore();
        TestBackend &backend = m_env->backend();
        QCOMPARE(m_bloc->state().store->shopNumber, 7);
        QCOMPARE(emails(m_bloc->state().users), (QStringList{anna, carl}));
        QCOMPARE(m_bloc->state().availableVersion->version, QStringLiteral("3.12.0"));
        QCOMPARE(cache().value(ShopCacheKey::logoBytes).toByteArray(), logoBytes(QStringLiteral("7.png")));
        // Polled, because the subscriptions run over web sockets of their own and may be complete
        // later than the shop's status.
        QTRY_COMPARE(backend.subscribedTopics(), (QStringList{QStringLiteral("shops"), QStringLiteral("users")}));

        m_bloc->add(GetStore{});
        // The status is still success from the first load, so waiting for it alone could pass
        // before the second request was sent. The count going from 1 to 2 shows that the request
        // arrived.
        QTRY_COMPARE(backend.requestCount("GET", QStringLiteral("/shops/current")), 2);
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::success);
        QCOMPARE(backend.requestCount("GET", QStringLiteral("/config/current-version")), 1);
        QCOMPARE(backend.requestCount("GET", QStringLiteral("/users")), 1);
        QCOMPARE(backend.requestCount("GET", QStringLiteral("/shop-logos/7.png")), 1);
        // One socket for each topic; the second GetStore opened no more.
        QCOMPARE(backend.webSocketConnectionCount(), 2);
    }

    void aChangedShopRecolorsWithoutARequest()
    {
        m_env->signIn(anna);
        loadStore();
        // The change below travels over the shops topic, so the subscription has to stand before
        // it is made.
        QTRY_COMPARE(m_env->backend().subscribedTopics(),
                     (QStringList{QStringLiteral("shops"), QStringLiteral("users")}));
        m_env->backend().updateRecord(QStringLiteral("shops"), QStringLiteral("7"), {{"primary_color", "#43a047"}});
        // The six digits of #43a047 get the opaque alpha byte ff in front, which gives 0xff43a047.
        QTRY_COMPARE(m_bloc->state().store->primaryColor, 0xff43a047u);
        // Still the single request from loadStore(), so the colour came with the topic event.
        QCOMPARE(m_env->backend().requestCount("GET", QStringLiteral("/shops/current")), 1);
    }

    void anEmptyWorkerListAnswerAsksToTryAgainLater()
    {
        m_env->signIn(anna);
        // Status 200 without a body is no HTTP error, yet it holds no list to read either.
        m_env->backend().respond("GET", QStringLiteral("/users"), BackendResponse::raw(200, {}, "application/json"));
        // Sent directly, since loadStore() would wait for workers that do not arrive in this test.
        m_bloc->add(GetStore{});
        QTRY_COMPARE(
            m_bloc->state().workersMessage,
            QStringLiteral("Es ist ein unerwarteter Fehler aufgetreten.\nVersuchen Sie es in 5 Minuten erneut"));
        // The shop itself was loaded, and it alone decides the status.
        QCOMPARE(m_bloc->state().status, StoreStatus::success);
        QCOMPARE(m_bloc->state().store->shopNumber, 7);
    }

    void aLogoThatCannotBeFetchedDoesNotFailTheShop()
    {
        m_env->signIn(anna);
        m_env->backend().respond("GET", QStringLiteral("/shop-logos/7.png"),
                                 BackendResponse::error(503, QStringLiteral("Speicher gestört")));
        loadStore();
        QCOMPARE(m_bloc->state().store->shopNumber, 7);
        // The failed download must leave no entry at all, not an empty one.
        QVERIFY(!cache().contains(ShopCacheKey::logoBytes));
    }

    void afterSigningInToAnotherShopNothingOfTheFirstRemains()
    {
        TestBackend &backend = m_env->backend();
        m_env->signIn(anna);
        loadStore();
        QTRY_COMPARE(backend.openWebSocketCount(), 2);

        m_bloc->add(LogOut{});
        // Waiting for 0 here keeps the later wait for 2 from counting sockets of the first
        // session.
        QTRY_COMPARE(backend.openWebSocketCount(), 0);
        QCOMPARE(m_bloc->state().store, std::nullopt);
        QCOMPARE(m_bloc->state().users, std::nullopt);
        QVERIFY(!cache().contains(ShopCacheKey::logoBytes));

        m_env->signIn(ben);
        loadStore();
        QCOMPARE(m_bloc->state().store->shopNumber, 8);
        QCOMPARE(emails(m_bloc->state().users), QStringList{ben});
        QCOMPARE(cache().value(ShopCacheKey::logoBytes).toByteArray(), logoBytes(QStringLiteral("8.png")));

        // The topics are followed again, with the new session's token. An open socket has not yet asked
        // for its topic: a change published before that goes to no one.
        QTRY_COMPARE(backend.openWebSocketCount(), 2);
        QTRY_COMPARE(backend.subscribedTopics(), (QStringList{QStringLiteral("shops"), QStringLiteral("users")}));
        const QList<QUrl> sockets = backend.webSocketUrls();
        // The list keeps closed sockets too: two from Anna's session, then two from Ben's. mid(2)
        // skips Anna's.
        QCOMPARE(sockets.size(), 4);
        for (const QUrl &socket : sockets.mid(2)) {
            const QString token = QUrlQuery(socket).queryItemValue(QStringLiteral("token"));
            QCOMPARE(backend.verifyAccessToken(token), std::optional<QString>(ben));
        }

        // A record of the first shop that still goes round is not taken for the second.
        StateRecorder recorder(*m_bloc);
        // Shop 7 is changed first, so the wait for shop 8's new name covers the time in which the
        // foreign record could have been taken.
        backend.updateRecord(QStringLiteral("shops"), QStringLiteral("7"), {{"name", "Handy Klinik Mitte"}});
        backend.updateRecord(QStringLiteral("shops"), QStringLiteral("8"), {{"name", "Reparatur Eck Süd"}});
        QTRY_COMPARE(m_bloc->state().store->name, QStringLiteral("Reparatur Eck Süd"));
        for (const StoreState &state : recorder.states)
            QCOMPARE(state.store->shopNumber, 8);
    }

private:
    // Waits for both conditions because the shop alone sets the status while the workers come in a
    // separate answer. It suits tests in which the workers' request succeeds.
    void loadStore()
    {
        m_bloc->add(GetStore{});
        QTRY_VERIFY(m_bloc->state().users.has_value());
        QTRY_COMPARE(m_bloc->state().status, StoreStatus::success);
    }

    // Members are destroyed in reverse order, so a bloc still held goes before the environment, as
    // in cleanup().
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<StoreBloc> m_bloc;
};

MORVANTIS_GUILESS_TEST(StoreAgainstBackendTest)
#include "store_against_backend_test.moc"
