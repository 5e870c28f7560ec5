#include <QTest>

#include "statistics_repository/api_statistics_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

class ApiStatisticsRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_unique<ApiStatisticsRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void theYearGoesIntoTheQueryOnlyWhenChosen_data()
    {
        QTest::addColumn<std::optional<int>>("year");
        QTest::addColumn<QString>("query");
        QTest::newRow("backend's default year") << std::optional<int>() << QString();
        QTest::newRow("chosen year") << std::optional<int>(2023) << QStringLiteral("year=2023");
    }
    void theYearGoesIntoTheQueryOnlyWhenChosen()
    {
        QFETCH(std::optional<int>, year);
        QFETCH(QString, query);
        m_env->backend().seed(QStringLiteral("statistics"),
                              {{"year", 2023}, {"open_invoices_count", {{{"open_invoices_count", 4}}}}});

        const StatisticDocument document = await(m_repository->loadStatisticDocument(year));
        QCOMPARE(document.openInvoicesCount, 4);
        const BackendRequest request = onlyRequest(m_env->backend(), "GET", QStringLiteral("/statistics"));
        QCOMPARE(sentQuery(request), query);
        QVERIFY(request.hasHeader("authorization"));
    }

    void anEmptyObjectIsADocumentWithoutFigures()
    {
        QCOMPARE(await(m_repository->loadStatisticDocument(2019)), StatisticDocument{});
    }

    void workersOfTheStatisticsAreRead()
    {
        m_env->backend().seed(QStringLiteral("statistics"),
                              {{"user_stats",
                                {{{"user", {{"email", "ben@example.de"}, {"first_name", "Ben"}, {"last_name", "Kurz"}}},
                                  {"repairs", 12.0}}}}});
        const StatisticDocument document = await(m_repository->loadStatisticDocument());
        QCOMPARE(document.userStats.size(), 1);
        QCOMPARE(document.userStats.first().user.firstName, QStringLiteral("Ben"));
        QCOMPARE(document.userStats.first().repairs, 12);
    }

    void unreadableAnswerFailsWithItsDataText()
    {
        m_env->backend().respond("GET", QStringLiteral("/statistics"),
                                 BackendResponse::json({{"user_stats", "keine"}}));
        QCOMPARE(failureText(m_repository->loadStatisticDocument()),
                 QStringLiteral("Failed to parse status data: key \"user_stats\": expected a list, got string"));
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiStatisticsRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(ApiStatisticsRepositoryTest)
#include "api_statistics_repository_test.moc"
