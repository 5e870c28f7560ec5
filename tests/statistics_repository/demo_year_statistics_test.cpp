#include <QDate>
#include <QTest>

#include "statistics_repository/api_statistics_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/demo_data.h"
#include "support/test_main.h"

// The demo shop's year as the dashboard reads it: every demo customer and job counted in the month it
// came, spread over the year up to today, and the figures the tiles show.
class DemoYearStatisticsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDemoShopsYearFillsTheDashboard()
    {
        ApiTestEnvironment env;
        const DemoSignIn signIn = seedDemoData(env.backend(), QStringLiteral("demo-passwort"));
        env.signIn(signIn.email);
        ApiStatisticsRepository repository(env.api());
        const QDate today = QDate::currentDate();
        const StatisticDocument document = await(repository.loadStatisticDocument(today.year()));

        const auto sum = [](const auto &months) {
            double total = 0;
            for (const auto &month : months) {
                if (month.month < 1 || month.month > QDate::currentDate().month())
                    return -1.0;
                total += month.value;
            }
            return total;
        };
        const auto customers = env.backend().records(QStringLiteral("customers"));
        const auto jobs = env.backend().records(QStringLiteral("jobs"));
        QVERIFY(customers.size() >= 13);
        QCOMPARE(sum(document.monthlyCustomerCounts), double(customers.size()));
        QCOMPARE(sum(document.monthlyJobCounts), double(jobs.size()));
        // Spread over the year: from January on, and up to this month.
        QCOMPARE(document.monthlyCustomerCounts.first().month, 1);
        QCOMPARE(document.monthlyCustomerCounts.last().month, today.month());
        QCOMPARE(document.monthlyJobCounts.first().month, 1);
        QVERIFY(!document.monthlyRealizedCounts.isEmpty());
        QVERIFY(!document.mostCommonErrors.isEmpty());
        QVERIFY(!document.mostCommonManufacturers.isEmpty());
        QVERIFY(!document.mostCommonZips.isEmpty());
        QVERIFY(document.openInvoicesCount > 0);
        QVERIFY(document.openInvoicesSum > 0);
        // No job came in after it was last changed.
        for (const auto &job : jobs) {
            if (!job.contains("updated_at") || !job["updated_at"].is_string())
                continue;
            const QDateTime created =
                QDateTime::fromString(QString::fromStdString(job["created_at"].get<std::string>()), Qt::ISODateWithMs);
            const QDateTime updated =
                QDateTime::fromString(QString::fromStdString(job["updated_at"].get<std::string>()), Qt::ISODateWithMs);
            QVERIFY2(created <= updated, job["job_number"].dump().c_str());
        }
    }
};

MORVANTIS_TEST(DemoYearStatisticsTest)
#include "demo_year_statistics_test.moc"
