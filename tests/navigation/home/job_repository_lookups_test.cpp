#include <QTest>

#include "api_repository/api_error.h"
#include "api_repository/record_parsing.h"
#include "job_repository/api_job_repository.h"
#include "navigation/home/job_repository_lookups.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

using namespace home;

using namespace Qt::StringLiterals;

// The look-up as the home screen wires it: on the job repository, against the test backend.
class JobRepositoryLookupsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;

    std::optional<QString> lookUp(const QString &card)
    {
        JobRepositoryLookups lookups(std::make_shared<ApiJobRepository>(m_env->api()));
        return await(lookups.jobNumberByReturnCard(card));
    }
    // The job list answers with `jobs`, whatever the query.
    void answerJobs(const Json &jobs)
    {
        m_env->backend().route("GET", u"/jobs"_s, [jobs](const BackendRequest &) {
            return BackendResponse::json({{"entities", jobs}, {"count", jobs.size()}});
        });
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
    }
    void cleanup() { m_env.reset(); }

    void answersTheJobNumberOfTheNewestOpenJob_data()
    {
        QTest::addColumn<Json>("jobs");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("no job") << Json::array() << std::optional<QString>();
        QTest::newRow("the first of two") << Json::array({{{"job_number", "120007"}}, {{"job_number", "120001"}}})
                                          << std::optional<QString>(u"120007"_s);
    }
    void answersTheJobNumberOfTheNewestOpenJob()
    {
        QFETCH(Json, jobs);
        QFETCH(std::optional<QString>, expected);
        answerJobs(jobs);
        QCOMPARE(lookUp(u"RK 17"_s), expected);
        const QList<BackendRequest> requests = m_env->backend().requests("GET", u"/jobs"_s);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().queryValue(u"return_card"_s), u"RK 17"_s);
    }

    void failuresPassThrough()
    {
        answerJobs(Json::array({{{"job_number", 17}}}));
        QVERIFY_THROWS_EXCEPTION(RecordParseError, lookUp(u"RK-17"_s));
        m_env->backend().respond("GET", u"/jobs"_s, BackendResponse::error(500, u"kaputt"_s));
        QVERIFY_THROWS_EXCEPTION(ApiError, lookUp(u"RK-17"_s));
    }
};

MORVANTIS_TEST(JobRepositoryLookupsTest)
#include "job_repository_lookups_test.moc"
