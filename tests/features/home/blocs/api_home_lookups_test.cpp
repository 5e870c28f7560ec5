#include <QTest>

#include "api_repository/api_error.h"
#include "api_repository/record_parsing.h"
#include "features/home/blocs/api_home_lookups.h"
#include "support/api_test_environment.h"
#include "support/await.h"

using namespace Qt::StringLiterals;

class ApiHomeLookupsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;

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

    void asksForTheNewestOpenJobWithTheCard()
    {
        answerJobs(Json::array());
        ApiHomeLookups lookups(m_env->api());
        await(lookups.jobNumberByReturnCard(u"RK 17&x=1"_s));
        const QList<BackendRequest> requests = m_env->backend().requests("GET", u"/jobs"_s);
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().queryValue(u"return_card"_s), u"RK 17&x=1"_s);
        QCOMPARE(requests.first().queryValue(u"closed_at"_s), u"null"_s);
        QCOMPARE(requests.first().queryValue(u"sort"_s), u"-updated_at"_s);
        QCOMPARE(ApiHomeLookups::returnCardQuery(u"RK 17&x=1"_s),
                 u"/jobs?return_card=RK%2017%26x%3D1&closed_at=null&sort=-updated_at"_s);
    }

    void answersTheFirstJobOfTheList_data()
    {
        QTest::addColumn<Json>("jobs");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("no job") << Json::array() << std::optional<QString>();
        QTest::newRow("one job") << Json::array({{{"job_number", "120001"}}}) << std::optional<QString>(u"120001"_s);
        QTest::newRow("the newest of two") << Json::array({{{"job_number", "120007"}}, {{"job_number", "120001"}}})
                                           << std::optional<QString>(u"120007"_s);
    }
    void answersTheFirstJobOfTheList()
    {
        QFETCH(Json, jobs);
        QFETCH(std::optional<QString>, expected);
        answerJobs(jobs);
        ApiHomeLookups lookups(m_env->api());
        QCOMPARE(await(lookups.jobNumberByReturnCard(u"RK-17"_s)), expected);
    }

    void aJobThatCannotBeReadIsAFailure()
    {
        answerJobs(Json::array({{{"job_number", 17}}}));
        ApiHomeLookups lookups(m_env->api());
        try {
            await(lookups.jobNumberByReturnCard(u"RK-17"_s));
            QFAIL("a job that cannot be read must not count as found");
        } catch (const RecordParseError &error) {
            QVERIFY(QString::fromUtf8(error.what()).startsWith(u"Failed to parse job data: "_s));
        }
    }

    void backendErrorsPassThrough()
    {
        m_env->backend().respond("GET", u"/jobs"_s, BackendResponse::error(500, u"kaputt"_s));
        ApiHomeLookups lookups(m_env->api());
        QVERIFY_THROWS_EXCEPTION(ApiError, await(lookups.jobNumberByReturnCard(u"RK-17"_s)));
    }
};

QTEST_MAIN(ApiHomeLookupsTest)
#include "api_home_lookups_test.moc"
