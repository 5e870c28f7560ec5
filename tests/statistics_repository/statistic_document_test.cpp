#include <QTest>

#include "../account_support/json_printing.h"
#include "core/json/wire.h"
#include "statistics_repository/entities/statistic_document_json.h"
#include "support/test_main.h"

using wire::Json;

namespace {

Json user(const char *email)
{
    return Json{{"email", email}, {"first_name", "Anna"}, {"last_name", "Berg"}};
}

StatisticDocument withFigures(int openCount, double openSum, int warningParts)
{
    StatisticDocument document;
    document.openInvoicesCount = openCount;
    document.openInvoicesSum = openSum;
    document.warningPartsCount = warningParts;
    return document;
}

} // namespace

class StatisticDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void singleFigures_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<StatisticDocument>("expected");
        QTest::newRow("empty object") << Json::object() << StatisticDocument{};
        QTest::newRow("empty figure list") << Json{{"open_invoices_count", Json::array()}} << StatisticDocument{};
        QTest::newRow("null figure") << Json{{"open_invoices_count", nullptr}} << StatisticDocument{};
        QTest::newRow("null first element")
            << Json{{"open_invoices_sum", Json::array({nullptr})}} << StatisticDocument{};
        QTest::newRow("element without the key")
            << Json{{"warning_parts_count", Json::array({Json::object()})}} << StatisticDocument{};
        QTest::newRow("all three") << Json{{"open_invoices_count", {{{"open_invoices_count", 7}}}},
                                           {"open_invoices_sum", {{{"open_invoices_sum", 1234.5}}}},
                                           {"warning_parts_count", {{{"warning_parts_count", "3"}}}}}
                                   << withFigures(7, 1234.5, 3);
        QTest::newRow("whole-euro sum") << Json{{"open_invoices_sum", {{{"open_invoices_sum", 100}}}}}
                                        << withFigures(0, 100, 0);
    }
    void singleFigures()
    {
        QFETCH(Json, json);
        QFETCH(StatisticDocument, expected);
        QCOMPARE(statisticDocumentFromJson(json), expected);
    }

    void countsAreReadFromNumbersAndTexts_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<int>("count");
        QTest::newRow("integer") << Json(12) << 12;
        QTest::newRow("integer text") << Json("12") << 12;
        QTest::newRow("integral floating point") << Json(12.0) << 12;
        QTest::newRow("fraction") << Json(12.5) << 0;
        QTest::newRow("fraction text") << Json("12.0") << 0;
        QTest::newRow("word") << Json("zwölf") << 0;
        QTest::newRow("null") << Json(nullptr) << 0;
        QTest::newRow("boolean") << Json(true) << 0;
        QTest::newRow("negative") << Json(-2) << -2;
    }

    // A count the backend cannot have meant is an error naming the key, never a silent 0 or a
    // wrapped number on the dashboard.
    void countsBeyondIntFailNamingTheKey_data()
    {
        QTest::addColumn<Json>("value");
        QTest::newRow("1e12") << Json(1e12);
        QTest::newRow("1e19") << Json(1e19);
        QTest::newRow("2^31") << Json(2147483648LL);
        QTest::newRow("text of 20 digits") << Json("99999999999999999999");
    }
    void countsBeyondIntFailNamingTheKey()
    {
        QFETCH(Json, value);
        try {
            statisticDocumentFromJson({{"open_invoices_count", {{{"open_invoices_count", value}}}}});
            QFAIL("no error");
        } catch (const wire::ReadError &error) {
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("key \"open_invoices_count\": ") +
                         (value.is_string() ? QString::fromStdString(value.get<std::string>())
                                            : QString::fromStdString(value.dump())) +
                         QStringLiteral(" is out of range"));
        }
    }
    void countsAreReadFromNumbersAndTexts()
    {
        QFETCH(Json, value);
        QFETCH(int, count);
        const StatisticDocument document =
            statisticDocumentFromJson({{"most_common_errors", {{{"name", "Display"}, {"repair_count", value}}}},
                                       {"monthly_customer_counts", {{{"month", value}, {"new_customer_count", value}}}},
                                       {"open_invoices_count", {{{"open_invoices_count", value}}}}});
        QCOMPARE(document.mostCommonErrors.first().repairCount, count);
        QCOMPARE(document.monthlyCustomerCounts.first().month, count);
        QCOMPARE(document.monthlyCustomerCounts.first().value, double(count));
        QCOMPARE(document.openInvoicesCount, count);
    }

    void listsAreReadInTheBackendsOrder()
    {
        const StatisticDocument document = statisticDocumentFromJson(
            {{"monthly_job_counts", {{{"month", "3"}, {"new_job_count", 12}}}},
             {"monthly_realized_counts", {{{"month", 3}, {"repaired_job_count", 9}}, {{"month", 4}}}},
             {"monthly_income", {{{"month", 1}, {"total_income", 1520.75}}, {{"month", 2}}}},
             {"most_common_zips", {{{"plz", "10119"}, {"customer_count", 9}}, {{"customer_count", 5}}}},
             {"most_common_manufacturers", {{{"manufacturer", "Fonix"}, {"repair_count", 40}}}}});

        QCOMPARE(document.monthlyJobCounts, (QList<MonthlyJobCount>{{{3, 12.0}}}));
        QCOMPARE(document.monthlyRealizedCounts, (QList<MonthlyRealizedJobCount>{{{3, 9.0}}, {{4, 0.0}}}));
        QCOMPARE(document.monthlyIncome, (QList<MonthlyIncome>{{{1, 1520.75}}, {{2, 0.0}}}));
        QCOMPARE(document.mostCommonZips,
                 (QList<MostCommonZip>{{QStringLiteral("10119"), 9}, {QString(), 5}})); // not sorted
        QCOMPARE(document.mostCommonManufacturers, (QList<MostCommonManufacturer>{{QStringLiteral("Fonix"), 40}}));
    }

    void workersWithTheMostRepairsComeFirst()
    {
        const StatisticDocument document =
            statisticDocumentFromJson({{"user_stats",
                                        {{{"user", user("a@example.de")}, {"repairs", 3}},
                                         {{"user", user("b@example.de")}, {"repairs", "10"}},
                                         {{"user", user("c@example.de")}, {"repairs", 7.0}}}}});
        QStringList order;
        QList<int> repairs;
        for (const UserStat &stat : document.userStats) {
            order << stat.user.email;
            repairs << stat.repairs;
        }
        QCOMPARE(order, (QStringList{QStringLiteral("b@example.de"), QStringLiteral("c@example.de"),
                                     QStringLiteral("a@example.de")}));
        QCOMPARE(repairs, (QList<int>{10, 7, 3}));
    }

    void unreadableDocumentsNameTheKey_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("key");
        QTest::newRow("list that is no list") << Json{{"user_stats", Json::object()}} << QStringLiteral("user_stats");
        QTest::newRow("item that is no object")
            << Json{{"monthly_job_counts", Json::array({1})}} << QStringLiteral("monthly_job_counts");
        QTest::newRow("user without e-mail")
            << Json{{"user_stats", {{{"user", {{"first_name", "A"}, {"last_name", "B"}}}, {"repairs", 1}}}}}
            << QStringLiteral("email");
        QTest::newRow("statistics without user") << Json{{"user_stats", {{{"repairs", 1}}}}} << QStringLiteral("user");
        QTest::newRow("income as text") << Json{{"monthly_income", {{{"month", 1}, {"total_income", "viel"}}}}}
                                        << QStringLiteral("total_income");
        QTest::newRow("sum as text") << Json{{"open_invoices_sum", {{{"open_invoices_sum", "12,50"}}}}}
                                     << QStringLiteral("open_invoices_sum");
        QTest::newRow("figure that is no list")
            << Json{{"open_invoices_count", 7}} << QStringLiteral("open_invoices_count");
    }
    void unreadableDocumentsNameTheKey()
    {
        QFETCH(Json, json);
        QFETCH(QString, key);
        try {
            statisticDocumentFromJson(json);
            QFAIL("read without complaint");
        } catch (const wire::ReadError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(u'"' + key + u'"'), error.what());
        }
    }
};

MORVANTIS_GUILESS_TEST(StatisticDocumentTest)
#include "statistic_document_test.moc"
