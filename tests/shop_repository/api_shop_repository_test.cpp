#include <QSignalSpy>
#include <QTest>

#include "../account_support/json_printing.h"
#include "api_repository/express_api_repository.h"
#include "core/local_cache.h"
#include "core/topics/topic_stream.h"
#include "shop_repository/api_shop_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/repository_test_helpers.h"
#include "support/shop_records.h"
#include "support/test_main.h"

namespace {

QByteArray cachedLogo()
{
    return cache().value(ShopCacheKey::logoBytes).toByteArray();
}

} // namespace

class ApiShopRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        cache().clear();
        m_env = std::make_unique<ApiTestEnvironment>();
        m_repository = std::make_unique<ApiShopRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
        cache().clear();
    }

    void currentShopIsReadAndItsLogoFetchedOnce()
    {
        backend().seed(QStringLiteral("shops"),
                       shopRecord(7, QStringLiteral("Handy Klinik"), logoAddress(backend(), QStringLiteral("7.png"))));
        m_env->signIn();

        const Shop shop = await(m_repository->getCurrentStore());
        QCOMPARE(shop.shopNumber, 7);
        QCOMPARE(shop.name, QStringLiteral("Handy Klinik"));
        QCOMPARE(cachedLogo(), logoBytes(QStringLiteral("7.png")));
        const QList<BackendRequest> logoRequests = backend().requests("GET", QStringLiteral("/shop-logos/7.png"));
        QCOMPARE(logoRequests.size(), 1);
        QVERIFY(!logoRequests.first().hasHeader("authorization")); // a plain download, not an API request

        await(m_repository->getCurrentStore());
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/shop-logos/7.png")), 1);
    }

    void logoCache_data()
    {
        QTest::addColumn<QByteArray>("cachedBytes"); // empty: nothing cached
        QTest::addColumn<QString>("cachedFrom");     // empty: cached by someone else
        QTest::addColumn<bool>("hasShopFiles");
        QTest::addColumn<QString>("logoFile"); // empty: the shop has no logo address
        QTest::addColumn<int>("downloads");
        QTest::addColumn<QByteArray>("bytesAfter"); // empty: nothing cached afterwards

        const QByteArray logo7 = logoBytes(QStringLiteral("7.png"));
        QTest::newRow("bytes put there by someone else stay")
            << QByteArray("eigenes Logo") << QString() << true << QStringLiteral("7.png") << 0
            << QByteArray("eigenes Logo");
        QTest::newRow("shop without files") << QByteArray() << QString() << false << QString() << 0 << QByteArray();
        QTest::newRow("shop without logo address")
            << QByteArray("eigenes Logo") << QString() << true << QString() << 0 << QByteArray("eigenes Logo");
        QTest::newRow("another shop's logo is replaced") << QByteArray("Logo von Laden 8") << QStringLiteral("8.png")
                                                         << true << QStringLiteral("7.png") << 1 << logo7;
        QTest::newRow("the same logo under a new signature stays")
            << QByteArray("Logo 7") << QStringLiteral("7.png?X-Signature=alt") << true
            << QStringLiteral("7.png?X-Signature=neu") << 0 << QByteArray("Logo 7");
        QTest::newRow("a removed logo is forgotten")
            << QByteArray("altes Logo") << QStringLiteral("7.png") << true << QString() << 0 << QByteArray();
    }
    void logoCache()
    {
        QFETCH(QByteArray, cachedBytes);
        QFETCH(QString, cachedFrom);
        QFETCH(bool, hasShopFiles);
        QFETCH(QString, logoFile);
        QFETCH(int, downloads);
        QFETCH(QByteArray, bytesAfter);

        if (!cachedBytes.isEmpty())
            cache().insert(ShopCacheKey::logoBytes, cachedBytes);
        if (!cachedFrom.isEmpty())
            cache().insert(ShopCacheKey::logoSource, logoAddress(backend(), cachedFrom));
        Json shop =
            shopRecord(7, QStringLiteral("Handy Klinik"),
                       logoFile.isEmpty() ? std::nullopt : std::optional<QString>(logoAddress(backend(), logoFile)));
        if (!hasShopFiles)
            shop.erase("shop_files");
        backend().seed(QStringLiteral("shops"), shop);
        m_env->signIn();

        await(m_repository->getCurrentStore());
        int fetched = 0;
        for (const BackendRequest &request : backend().requests())
            fetched += request.path.startsWith(QStringLiteral("/shop-logos/")) ? 1 : 0;
        QCOMPARE(fetched, downloads);
        QCOMPARE(cache().contains(ShopCacheKey::logoBytes), !bytesAfter.isEmpty());
        QCOMPARE(cachedLogo(), bytesAfter);
    }

    void failedLogoDownloadDoesNotFailTheShop_data()
    {
        QTest::addColumn<BackendResponse>("answer");
        QTest::newRow("not found") << BackendResponse::raw(404, "<Error>NoSuchKey</Error>", "application/xml");
        QTest::newRow("server error") << BackendResponse::error(500, QStringLiteral("Speicher nicht erreichbar"));
        QTest::newRow("connection dropped") << BackendResponse::dropConnection();
    }
    void failedLogoDownloadDoesNotFailTheShop()
    {
        QFETCH(BackendResponse, answer);
        backend().seed(QStringLiteral("shops"),
                       shopRecord(7, QStringLiteral("Handy Klinik"), logoAddress(backend(), QStringLiteral("7.png"))));
        // For good: the network layer resends a request whose connection was dropped.
        const int failing = backend().respond("GET", QStringLiteral("/shop-logos/7.png"), answer);
        m_env->signIn();

        const Shop shop = await(m_repository->getCurrentStore());
        QCOMPARE(shop.shopNumber, 7);
        QVERIFY(!cache().contains(ShopCacheKey::logoBytes)); // an error page is never taken for the logo
        QVERIFY(m_env->logText().contains(QStringLiteral("[WARNING] Failed to download the shop logo")));

        // The next load tries again.
        backend().removeRoute(failing);
        await(m_repository->getCurrentStore());
        QCOMPARE(cachedLogo(), logoBytes(QStringLiteral("7.png")));
    }

    void unreadableShopFailsWithItsDataText()
    {
        Json shop = shopRecord(7, QStringLiteral("Handy Klinik"));
        shop.erase("name");
        backend().respond("GET", QStringLiteral("/shops/current"), BackendResponse::json(shop));
        m_env->signIn();
        QCOMPARE(failureText(m_repository->getCurrentStore()),
                 QStringLiteral("Failed to parse store data: key \"name\": missing"));
    }

    void savingSendsTheNumberCirclesOnlyWhenAsked_data()
    {
        QTest::addColumn<bool>("saveNumberCircle");
        QTest::addColumn<Json>("circles");
        QTest::newRow("ordinary save") << false << Json{{"shop_number", 7}};
        QTest::newRow("number circles saved")
            << true << Json{{"shop_number", 7},       {"customer_number", 10001}, {"supplier_number", 20001},
                            {"job_number", "120001"}, {"invoice_number", 30001},  {"bought_device_number", 40001}};
    }
    void savingSendsTheNumberCirclesOnlyWhenAsked()
    {
        QFETCH(bool, saveNumberCircle);
        QFETCH(Json, circles);
        backend().seed(QStringLiteral("shops"), shopRecord(7, QStringLiteral("Handy Klinik")));
        m_env->signIn();
        const Shop shop = await(m_repository->getCurrentStore());

        const Shop saved = await(m_repository->updateShopData(
            shop.copyWith({.name = QStringLiteral("Handy Klinik Mitte")}), saveNumberCircle));
        QCOMPARE(saved.name, QStringLiteral("Handy Klinik Mitte"));
        const BackendRequest put = backend().requests("PUT", QStringLiteral("/shops/7")).first();
        COMPARE_JSON(put.json()["shop_number_circles"], circles);
        QVERIFY(!put.json().contains("shop_number"));
    }

    void uploadsAreSentWithTheTypeOfTheirBytes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("logo") << QStringLiteral("logo-upload-url") << QByteArray("\x89PNG\r\n\x1a\nrest", 12)
                              << QByteArray("image/png");
        QTest::newRow("letterhead") << QStringLiteral("pdf-upload-url") << QByteArray("%PDF-1.7\n...")
                                    << QByteArray("application/pdf");
        QTest::newRow("additional pdf of unknown kind")
            << QStringLiteral("additional-pdf-upload-url") << QByteArray("Kein bekanntes Format")
            << QByteArray("application/octet-stream");
    }
    void uploadsAreSentWithTheTypeOfTheirBytes()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QByteArray, contentType);
        m_env->signIn();

        QCoro::Task<QString> upload = kind == QStringLiteral("logo-upload-url") ? m_repository->uploadShopLogo(bytes)
                                      : kind == QStringLiteral("pdf-upload-url")
                                          ? m_repository->uploadShopPdf(bytes)
                                          : m_repository->uploadShopAdditionalPdf(bytes);
        const QString fileName = await(std::move(upload));

        QCOMPARE(fileName, kind + QStringLiteral("-1"));
        QCOMPARE(backend().requestCount("GET", QStringLiteral("/shops/") + kind), 1);
        const std::optional<Json> stored = backend().record(QStringLiteral("shop-file-uploads"), fileName);
        QVERIFY(stored);
        COMPARE_JSON((*stored)["content_type"], Json(contentType.toStdString()));
        COMPARE_JSON((*stored)["size"], Json(bytes.size()));
    }

    void uploadAnswerWithoutAddressUploadsNothing()
    {
        backend().respond("GET", QStringLiteral("/shops/logo-upload-url"),
                          BackendResponse::json({{"fileName", "logo-1"}}));
        m_env->signIn();
        QCOMPARE(failureText(m_repository->uploadShopLogo(QByteArray("\x89PNG\r\n\x1a\n", 8))),
                 QStringLiteral("key \"uploadUrl\": missing"));
        QCOMPARE(backend().requests("PUT", QStringLiteral("/shop-file-uploads/logo-1")).size(), 0);
    }

    void newestVersionIsRead()
    {
        m_env->signIn();
        const AvailableVersion version = await(m_repository->getMostCurrentVersion());
        QCOMPARE(version.version, QStringLiteral("3.12.0"));
        QVERIFY(version.availableWindows);
        QVERIFY(!version.availableWeb);

        backend().respond("GET", QStringLiteral("/config/current-version"), BackendResponse::json({{"version", 3}}));
        QVERIFY(failureText(m_repository->getMostCurrentVersion())
                    .startsWith(QStringLiteral("Failed to parse most current version data: key \"version\"")));
    }

    void workersAreListedAndAnEmptyAnswerIsNamed()
    {
        backend().seed(QStringLiteral("users"),
                       {{"email", "ben@example.de"}, {"first_name", "Ben"}, {"last_name", "Kurz"}});
        m_env->signIn(QStringLiteral("anna@example.de"));
        const QList<User> users = await(m_repository->listUsers());
        QCOMPARE(users.size(), 2);
        QCOMPARE(users.first().email, QStringLiteral("ben@example.de"));

        backend().respond("GET", QStringLiteral("/users"), BackendResponse::raw(200, {}, "application/json"));
        bool emptyAnswer = false;
        try {
            await(m_repository->listUsers());
        } catch (const EmptyAnswerError &) {
            emptyAnswer = true;
        }
        QVERIFY(emptyAnswer);
    }

    void publicShopNeedsNoSession()
    {
        backend().seed(QStringLiteral("shops"), shopRecord(9, QStringLiteral("Reparatur Eck")));
        const Shop shop = await(m_repository->getPublicStore(9));
        QCOMPARE(shop.name, QStringLiteral("Reparatur Eck"));
        const BackendRequest request = backend().requests().last();
        QCOMPARE(request.path, QStringLiteral("/shops/public/9"));
        QVERIFY(!request.hasHeader("authorization"));
    }

    void everyShopTopicMessageGivesItsShop()
    {
        m_env->signIn();
        QSignalSpy messages(m_repository->store(), &TopicStream::message);
        const TopicMessage first =
            expectLiveRecord(*m_env, m_repository->store(), QStringLiteral("shops"),
                             shopRecord(7, QStringLiteral("Neu")), QStringLiteral("Failed to parse shop update"));
        QCOMPARE(first.record<Shop>().name, QStringLiteral("Neu"));

        // A deletion carries its shop as well.
        backend().publish(QStringLiteral("shops"), QStringLiteral("delete"), shopRecord(7, QStringLiteral("Weg")));
        QTRY_COMPARE(messages.count(), 2);
        const TopicMessage deleted = messages.last().first().value<TopicMessage>();
        QCOMPARE(deleted.event, QStringLiteral("delete"));
        QCOMPARE(deleted.record<Shop>().name, QStringLiteral("Weg"));

        await(m_repository->cancelSubscription());
        QTRY_COMPARE(backend().openWebSocketCount(), 0);
    }

private:
    TestBackend &backend() { return m_env->backend(); }

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiShopRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(ApiShopRepositoryTest)
#include "api_shop_repository_test.moc"
