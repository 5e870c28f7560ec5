#include <QTest>

#include "core/config/server_addresses.h"
#include "support/test_main.h"

// The order matters: the options, once taken, hold for the rest of the process as they do in the program.
class ServerAddressesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void environmentOverridesTheBuildDefault()
    {
        qunsetenv("MORVANTIS_API_BASE_URL");
        qunsetenv("MORVANTIS_WEB_FRONTEND_URL");
        QCOMPARE(serveraddresses::apiBaseUrl(), serveraddresses::compiledApiBaseUrl());
        QCOMPARE(serveraddresses::webFrontendUrl(), serveraddresses::compiledWebFrontendUrl());
        QVERIFY(serveraddresses::compiledApiBaseUrl().endsWith(QStringLiteral("/api/v1")));

        qputenv("MORVANTIS_API_BASE_URL", "http://127.0.0.1:9000/api/v1");
        qputenv("MORVANTIS_WEB_FRONTEND_URL", "https://web.example.test");
        QCOMPARE(serveraddresses::apiBaseUrl(), QStringLiteral("http://127.0.0.1:9000/api/v1"));
        QCOMPARE(serveraddresses::webFrontendUrl(), QStringLiteral("https://web.example.test"));

        // An empty variable is no address.
        qputenv("MORVANTIS_API_BASE_URL", "");
        QCOMPARE(serveraddresses::apiBaseUrl(), serveraddresses::compiledApiBaseUrl());
    }

    void optionsOverrideTheEnvironmentAndLeaveTheStartLocation()
    {
        qputenv("MORVANTIS_API_BASE_URL", "http://127.0.0.1:9000/api/v1");
        qputenv("MORVANTIS_WEB_FRONTEND_URL", "https://web.example.test");
        const QStringList rest = serveraddresses::takeOptions(
            {QStringLiteral("morvantis"), QStringLiteral("--api-base-url"),
             QStringLiteral("http://127.0.0.1:8123/api/v1"), QStringLiteral("/frontend/kiosk/store/7"),
             QStringLiteral("--web-frontend-url=https://other.example.test")});
        QCOMPARE(rest, QStringList({QStringLiteral("morvantis"), QStringLiteral("/frontend/kiosk/store/7")}));
        QCOMPARE(serveraddresses::apiBaseUrl(), QStringLiteral("http://127.0.0.1:8123/api/v1"));
        QCOMPARE(serveraddresses::webFrontendUrl(), QStringLiteral("https://other.example.test"));

        // An option without its value at the end is left as an argument, not taken as an empty address.
        const QStringList dangling =
            serveraddresses::takeOptions({QStringLiteral("morvantis"), QStringLiteral("--api-base-url")});
        QCOMPARE(dangling, QStringList({QStringLiteral("morvantis"), QStringLiteral("--api-base-url")}));
        QCOMPARE(serveraddresses::apiBaseUrl(), QStringLiteral("http://127.0.0.1:8123/api/v1"));
        qunsetenv("MORVANTIS_API_BASE_URL");
        qunsetenv("MORVANTIS_WEB_FRONTEND_URL");
    }
};

MORVANTIS_GUILESS_TEST(ServerAddressesTest)
#include "server_addresses_test.moc"
