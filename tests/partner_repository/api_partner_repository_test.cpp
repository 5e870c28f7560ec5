#include <QTest>

#include "../account_support/json_printing.h"
#include "partner_repository/api_partner_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

namespace {

Json connectionRecord(const char *useCase)
{
    return Json{{"use_case", useCase},
                {"user_id", "u-17"},
                {"access_expires", "2026-03-01T11:00:00.000Z"},
                {"refresh_expires", "2026-09-01T10:00:00.000Z"},
                {"connection_id", "c-4711"}};
}

} // namespace

class ApiPartnerRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_opened.clear();
        m_browserOpens = true;
        m_repository = std::make_unique<ApiPartnerRepository>(m_env->api(), [this](const QUrl &url) {
            m_opened << url;
            return m_browserOpens;
        });
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void connectionsAreListed()
    {
        m_env->backend().seed(QStringLiteral("partner-connections"), connectionRecord("lexware-office"));
        const QList<PartnerConnection> connections = await(m_repository->listAllConnections());
        QCOMPARE(connections.size(), 1);
        QCOMPARE(connections.first().configuration, lexwareOfficeConfiguration());
        QCOMPARE(connections.first().connectionId, QStringLiteral("c-4711"));
    }

    void oneUnknownPartnerFailsTheWholeList()
    {
        m_env->backend().seed(QStringLiteral("partner-connections"), connectionRecord("lexware-office"));
        m_env->backend().seed(QStringLiteral("partner-connections"), connectionRecord("fremddienst"));
        QCOMPARE(failureText(m_repository->listAllConnections()),
                 QStringLiteral("Failed to parse partner connection data: key \"use_case\": unknown partner "
                                "\"fremddienst\""));
    }

    void signInOpensOnlyAnHttpsAddress_data()
    {
        QTest::addColumn<BackendResponse>("answer");
        QTest::addColumn<bool>("opened");
        QTest::addColumn<QString>("failure");
        QTest::newRow("https address") << BackendResponse::json({{"authorization_url",
                                                                  "https://anmeldung.example/authorize?state=s3cr3t"}})
                                       << true << QString();
        QTest::newRow("no address") << BackendResponse::json({{"status", "ok"}}) << false
                                    << QStringLiteral("key \"authorization_url\": missing");
        QTest::newRow("address that is no text")
            << BackendResponse::json({{"authorization_url", 42}}) << false
            << QStringLiteral("key \"authorization_url\": expected a text, got number");
        QTest::newRow("plain http") << BackendResponse::json(
                                           {{"authorization_url", "http://anmeldung.example/authorize?state=s3cr3t"}})
                                    << false << QStringLiteral("key \"authorization_url\": not an https address");
        QTest::newRow("local program") << BackendResponse::json({{"authorization_url", "file:///C:/Windows/calc.exe"}})
                                       << false << QStringLiteral("key \"authorization_url\": not an address");
        QTest::newRow("no address at all") << BackendResponse::json({{"authorization_url", "anmelden"}}) << false
                                           << QStringLiteral("key \"authorization_url\": not an address");
    }
    void signInOpensOnlyAnHttpsAddress()
    {
        QFETCH(BackendResponse, answer);
        QFETCH(bool, opened);
        QFETCH(QString, failure);
        m_env->backend().respond("POST", QStringLiteral("/partner-connections/lexware-office/login"), answer);

        if (failure.isEmpty()) {
            QCOMPARE(await(m_repository->startLoginFlow(lexwareOfficeConfiguration())), std::nullopt);
        } else {
            QCOMPARE(failureText(m_repository->startLoginFlow(lexwareOfficeConfiguration())),
                     QStringLiteral("Failed to parse partner connection data: ") + failure);
            QVERIFY(m_env->logText().contains(QStringLiteral("[ERROR] Failed to parse partnerConnection update (") +
                                              failure + u')'));
        }
        QCOMPARE(m_opened.size(), opened ? 1 : 0);
        if (opened)
            QCOMPARE(m_opened.first().host(), QStringLiteral("anmeldung.example"));
        QVERIFY(!m_env->logText().contains(QStringLiteral("s3cr3t"))); // the sign-in's state stays out of the log
        const BackendRequest login =
            onlyRequest(m_env->backend(), "POST", QStringLiteral("/partner-connections/lexware-office/login"));
        QVERIFY(login.hasHeader("authorization"));
    }

    // The user is handed the address to open by hand.
    void aBrowserThatCannotOpenTheAddressGivesItBack()
    {
        m_browserOpens = false;
        const std::optional<QUrl> unopened = await(m_repository->startLoginFlow(lexwareOfficeConfiguration()));
        QCOMPARE(m_opened.size(), 1);
        QCOMPARE(unopened, std::optional<QUrl>(m_opened.first()));
        QCOMPARE(unopened->host(), QStringLiteral("anmeldung.example"));
        QVERIFY(m_env->logText().contains(
            QStringLiteral("[WARNING] The sign-in page of Lexware Office could not be opened")));
    }

    void removingSendsADeletionForTheUseCase()
    {
        m_env->backend().seed(QStringLiteral("partner-connections"), connectionRecord("lexware-office"));
        await(m_repository->removePartner(lexwareOfficeConfiguration()));
        onlyRequest(m_env->backend(), "DELETE", QStringLiteral("/partner-connections/lexware-office"));
        QVERIFY(m_env->backend().records(QStringLiteral("partner-connections")).empty());
    }

    void topicCarriesConnections()
    {
        TopicStream *stream = await(m_repository->connectedPartners());
        const TopicMessage message =
            expectLiveRecord(*m_env, stream, QStringLiteral("partnerConnections"), connectionRecord("lexware-office"),
                             QStringLiteral("Failed to parse partnerConnection update"));
        QCOMPARE(message.record<PartnerConnection>().userId, QStringLiteral("u-17"));

        await(m_repository->cancelSubscription());
        QTRY_COMPARE(m_env->backend().openWebSocketCount(), 0);
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiPartnerRepository> m_repository;
    QList<QUrl> m_opened;
    bool m_browserOpens = true;
};

MORVANTIS_GUILESS_TEST(ApiPartnerRepositoryTest)
#include "api_partner_repository_test.moc"
