// How long the client's list path takes for a page of 1,000 job records: once for the decoding step
// alone (body bytes to envelope) and once end to end over loopback HTTP. A figure to watch, not a
// pass mark: ctest runs each benchmark once to keep it working.

#include <QTest>

#include "api_repository/express_api_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

namespace {

Json jobRecord(int number)
{
    return {{"job_number", std::to_string(120000 + number)},
            {"branch_number", 1},
            {"customer",
             {{"customer_number", std::to_string(10000 + number % 300)},
              {"first_name", "Jürgen"},
              {"last_name", "Müller"},
              {"street", "Invalidenstraße 43"},
              {"plz", "10115"},
              {"city", "Berlin"},
              {"email", "j.mueller@example.de"}}},
            {"device",
             {{"device_id", "1"},
              {"group_name", "Smartphone"},
              {"manufacturer", {{"id", "1"}, {"name", "Apple"}}},
              {"model", "iPhone 13"},
              {"error_prices", {{{"error_index", 1}, {"price", 249.0}, {"price_b2b", 209.24}, {"enabled", true}}}}}},
            {"status", {{"name", "In Reparatur"}, {"status_index", 3}, {"type", 5}, {"color", "#ff8e24aa"}}},
            {"serial_number", "356712110934521"},
            {"error_notes", "Display nach Sturz gesprungen, Touch reagiert nicht"},
            {"job_sum", 249.0},
            {"created_at", "2024-03-05T09:07:02.000Z"},
            {"updated_at", "2024-03-06T15:30:00.000Z"},
            {"history", Json::array()}};
}

} // namespace

class ListDecodingBenchmark : public QObject {
    Q_OBJECT

private:
    QByteArray m_body;

private Q_SLOTS:
    void initTestCase()
    {
        Json entities = Json::array();
        for (int i = 0; i < 1000; ++i)
            entities.push_back(jobRecord(i));
        m_body = QByteArray::fromStdString(Json{{"entities", entities}, {"count", 1000}}.dump());
    }

    void decodeThousandRecords()
    {
        ListResponse response;
        QBENCHMARK
        {
            response = ListResponse::fromBody(m_body, "application/json; charset=utf-8");
        }
        QCOMPARE(int(response.entities.size()), 1000);
        QCOMPARE(response.count, 1000);
    }

    void requestThousandRecordsOverLoopback()
    {
        ApiTestEnvironment env;
        env.signIn();
        env.backend().respond("GET", QStringLiteral("/jobs"), BackendResponse::raw(200, m_body, "application/json"));
        ListResponse response;
        QBENCHMARK
        {
            response = await(env.api()->authenticatedApiRequestList(QStringLiteral("/jobs?take=1000&skip=0&all=")));
        }
        QCOMPARE(int(response.entities.size()), 1000);
    }
};

MORVANTIS_GUILESS_TEST(ListDecodingBenchmark)
#include "list_decoding_benchmark.moc"
