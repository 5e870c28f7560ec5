#include <QFile>
#include <QTest>

#include "api_repository/record_parsing.h"
#include "kva_repository/api_kva_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

namespace {

Json estimateJson(const char *id, const char *jobNumber)
{
    return Json{{"kva_id", id},
                {"required_positions", Json::array()},
                {"optional_positions", Json::array()},
                {"job_number", jobNumber},
                {"kva_price", 80},
                {"kva_net", false},
                {"status",
                 {{"status_index", 4},
                  {"name", "KVA angefragt"},
                  {"type", 1},
                  {"repeat_time", 0},
                  {"external", false},
                  {"internal", false},
                  {"automatic_notification", false},
                  {"clear_storage", false}}},
                {"only_parent_customer", false},
                {"version", 1},
                {"created_at", "2026-02-03T10:00:00.000Z"}};
}

} // namespace

class KvaRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
    }

    void cleanup() { m_env.reset(); }

    void queryAsksForTheJobsFirstPage()
    {
        m_env->backend().seed(QStringLiteral("kvas"), estimateJson("k1", "1001"));
        m_env->backend().seed(QStringLiteral("kvas"), estimateJson("k2", "1002"));
        ApiKvaRepository repository(m_env->api());
        const auto [count, kvas] = await(repository.queryKvas(QStringLiteral("1001")));
        QCOMPARE(count, 1);
        QCOMPARE(kvas.size(), 1);
        QCOMPARE(kvas.first().kvaId, QStringLiteral("k1"));
        const BackendRequest sent = m_env->backend().requests("GET", QStringLiteral("/kvas")).first();
        QCOMPARE(sent.query.query(QUrl::FullyEncoded), QStringLiteral("take=25&skip=0&all=&job_number=1001"));
    }

    void moreThanAPageKeepsTheFullCount()
    {
        for (int i = 0; i < 27; ++i)
            m_env->backend().seed(QStringLiteral("kvas"),
                                  estimateJson(QByteArray("k" + QByteArray::number(i)).constData(), "1001"));
        ApiKvaRepository repository(m_env->api());
        const auto [count, kvas] = await(repository.queryKvas(QStringLiteral("1001")));
        QCOMPARE(count, 27);
        QCOMPARE(kvas.size(), 25);
    }

    void anUnreadableEstimateFailsTheQuery()
    {
        Json broken = estimateJson("k1", "1001");
        broken.erase("status");
        m_env->backend().respond("GET", QStringLiteral("/kvas"),
                                 BackendResponse::json({{"entities", Json::array({broken})}, {"count", 1}}));
        ApiKvaRepository repository(m_env->api());
        try {
            await(repository.queryKvas(QStringLiteral("1001")));
            QFAIL("no error");
        } catch (const RecordParseError &error) {
            QVERIFY(QString::fromUtf8(error.what()).startsWith(ApiKvaRepository::dataText));
        }
    }

    void theDocumentIsAskedWithTheLetterheadFlag()
    {
        m_env->backend().respond(
            "GET", QStringLiteral("/kvas/kva-pdf/k1"),
            BackendResponse::pdf(TestBackend::minimalPdf(QStringLiteral("KVA")), QStringLiteral("kva.pdf")));
        ApiKvaRepository repository(m_env->api());
        const QString path = await(repository.getKvaPdf(QStringLiteral("k1"), true));
        QVERIFY(QFile::exists(path));
        const BackendRequest sent = m_env->backend().requests("GET", QStringLiteral("/kvas/kva-pdf/k1")).first();
        QCOMPARE(sent.queryValue(QStringLiteral("bg")), QStringLiteral("true"));
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
};

MORVANTIS_GUILESS_TEST(KvaRepositoryTest)
#include "kva_repository_test.moc"
