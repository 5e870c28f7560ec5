#include <QTest>

#include "api_repository/record_parsing.h"
#include "error_repository/api_error_repository.h"
#include "support/api_test_environment.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

namespace {

ErrorPrice price(int errorIndex, bool enabled)
{
    return {Error{errorIndex, QStringLiteral("Fehler %1").arg(errorIndex), QString()}, 0.0, 0.0, enabled};
}

} // namespace

class ApiErrorRepositoryTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiErrorRepository> m_repository;

    TestBackend &backend() { return m_env->backend(); }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        for (int index = 1; index <= 30; ++index) {
            backend().seed(QStringLiteral("errors"),
                           {{"error_index", index}, {"name", "Fehler " + std::to_string(index)}, {"description", ""}});
        }
        m_repository = std::make_unique<ApiErrorRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void pricesThatDisableErrorsDropThemAndLowerTheTotal_data()
    {
        QTest::addColumn<QList<ErrorPrice>>("prices");
        QTest::addColumn<int>("pageSize");
        QTest::addColumn<qint64>("total");
        QTest::newRow("two disabled on the page")
            << QList<ErrorPrice>{price(3, false), price(7, false), price(8, true)} << 23 << qint64(28);
        QTest::newRow("disabled error not on the page") << QList<ErrorPrice>{price(29, false)} << 25 << qint64(30);
        QTest::newRow("enabled prices keep their errors")
            << QList<ErrorPrice>{price(1, true), price(2, true)} << 25 << qint64(30);
    }
    void pricesThatDisableErrorsDropThemAndLowerTheTotal()
    {
        QFETCH(QList<ErrorPrice>, prices);
        QFETCH(int, pageSize);
        QFETCH(qint64, total);
        const auto [count, errors] = await(m_repository->queryErrors(QString(), {.errorPrices = prices}));
        QCOMPARE(errors.size(), pageSize);
        QCOMPARE(count, total);
        for (const ErrorPrice &disabled : prices) {
            if (!disabled.enabled)
                QVERIFY(!errors.contains(Error{disabled.error.errorIndex, disabled.error.name, QString()}));
        }
    }

    void queryPaths_data()
    {
        QTest::addColumn<ErrorQuery>("query");
        QTest::addColumn<QString>("sent");
        QTest::newRow("defaults") << ErrorQuery{} << QStringLiteral("take=25&skip=0&all=");
        QTest::newRow("no count asks for all") << ErrorQuery{.count = std::nullopt} << QStringLiteral("skip=0&all=");
        QTest::newRow("offset") << ErrorQuery{.offset = 50} << QStringLiteral("take=25&skip=50&all=");
    }
    void queryPaths()
    {
        QFETCH(ErrorQuery, query);
        QFETCH(QString, sent);
        await(m_repository->queryErrors(QString(), query));
        QCOMPARE(sentQuery(onlyRequest(backend(), "GET", QStringLiteral("/errors"))), sent);
    }

    void anUnreadableErrorFailsTheQueryEvenWhenFiltered()
    {
        backend().respond("GET", QStringLiteral("/errors"),
                          BackendResponse::json({{"entities", {{{"name", "ohne Nummer"}}}}, {"count", 1}}));
        const QString text = failureText<RecordParseError>(
            m_repository->queryErrors(QString(), {.errorPrices = QList{price(1, false)}}));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse error data: ")), qPrintable(text));
    }

    void publicErrorsAreNotFiltered()
    {
        QCOMPARE(await(m_repository->getPublicErrors(7)).size(), 30);
        QCOMPARE(backend().requests("GET", QStringLiteral("/errors/public/7")).first().hasHeader("authorization"),
                 true);
    }

    void singleReadsAndWritesUseTheNumber()
    {
        QCOMPARE(await(m_repository->getErrorById(QStringLiteral("4"))).name, QStringLiteral("Fehler 4"));
        const Error created = await(m_repository->createError({40, QStringLiteral("Akku"), std::nullopt}));
        QCOMPARE(created.description, QString());
        QCOMPARE(onlyRequest(backend(), "POST", QStringLiteral("/errors")).json()["description"].get<std::string>(),
                 std::string());
        await(m_repository->updateError(created, {41, QStringLiteral("Akku tauschen"), QString()}));
        QCOMPARE(onlyRequest(backend(), "PUT", QStringLiteral("/errors/40")).json()["error_index"].get<int>(), 41);
        await(m_repository->deleteError({41, QString(), {}}));
        QCOMPARE(backend().requestCount("DELETE", QStringLiteral("/errors/41")), 1);
    }

    void liveErrorsArriveAndUnreadableOnesAreLogged()
    {
        const TopicMessage message =
            expectLiveRecord(*m_env, m_repository->error(), QStringLiteral("errors"),
                             {{"error_index", 77}, {"name", "Kamera"}}, QStringLiteral("Failed to parse error update"));
        QCOMPARE(message.record<Error>().errorIndex, 77);
    }
};

MORVANTIS_GUILESS_TEST(ApiErrorRepositoryTest)
#include "api_error_repository_test.moc"
