// Answers and topic frames nested far deeper than any real record: each is refused as a typed error
// (or, for a frame, logged and dropped) before a reader, copy or comparison could recurse through it.

#include <QSignalSpy>
#include <QTest>

#include "../repository_support/failure_text.h"
#include "api_repository/api_error.h"
#include "core/topics/topic_stream.h"
#include "job_repository/api_job_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

namespace {

// `open` repeated `depth` times, then `core`, then `close` as often: built as text, because a JSON
// value that deep could not even be written out by the test itself.
QByteArray deepJobText(int depth, const QByteArray &open, const QByteArray &core, const QByteArray &close)
{
    QByteArray text;
    text.reserve((open.size() + close.size()) * depth + core.size());
    for (int level = 0; level < depth; ++level)
        text += open;
    text += core;
    for (int level = 0; level < depth; ++level)
        text += close;
    return text;
}

// A job whose customer has a parent customer, who has one, ... `depth` times.
QByteArray jobWithParents(int depth)
{
    return R"({"job_number":"1001","customer":)" +
           deepJobText(depth, R"({"customer_number":"K-1","first_name":"A","last_name":"B","parents":[)",
                       R"({"customer_number":"K-0","first_name":"A","last_name":"B"})", "]}") +
           "}";
}

} // namespace

class DeepJobAnswerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_unique<ApiJobRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void deepSuccessAnswersAreATypedError_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("customer parents 10,000 deep") << jobWithParents(10000);
        QTest::newRow("calendar events and their job") << deepJobText(
            10000,
            R"({"job_number":"1001","calendar_events":[{"title":"T","start_time":"2026-03-01T09:00:00Z",)"
            R"("end_time":"2026-03-01T10:00:00Z","job":)",
            "{}", "}]}");
        QTest::newRow("follow-up status") << R"({"job_number":"1001","status":)" +
                                                 deepJobText(10000, R"({"name":"S","next_status":)", "null", "}") + "}";
        QTest::newRow("bare lists") << R"({"job_number":"1001","extra":)" + deepJobText(10000, "[", "", "]") + "}";
        QTest::newRow("one level over the limit") << jobWithParents(33);
    }
    void deepSuccessAnswersAreATypedError()
    {
        QFETCH(QByteArray, body);
        m_env->backend().respond("GET", QStringLiteral("/jobs/1001"),
                                 BackendResponse::raw(200, body, "application/json"));
        const std::exception_ptr failure = awaitFailure(m_repository->getJobByNumber(QStringLiteral("1001")));
        QVERIFY2(failedWith<NestingTooDeepError>(failure), qPrintable(failureText(failure)));
    }

    void answersWithinTheLimitAreRead()
    {
        // 31 parents make 64 levels with the job and the last customer: deep, but at the limit.
        m_env->backend().respond("GET", QStringLiteral("/jobs/1001"),
                                 BackendResponse::raw(200, jobWithParents(31), "application/json"));
        const Job job = await(m_repository->getJobByNumber(QStringLiteral("1001")));
        QCOMPARE(job.jobNumber, QStringLiteral("1001"));
        QVERIFY(job.customer.has_value());
    }

    void deepListEntitiesAreATypedError()
    {
        const QByteArray body = R"({"count":1,"entities":[)" + jobWithParents(10000) + "]}";
        m_env->backend().respond("GET", QStringLiteral("/jobs"), BackendResponse::raw(200, body, "application/json"));
        const std::exception_ptr failure = awaitFailure(m_repository->queryJobs(QString()));
        QVERIFY2(failedWith<NestingTooDeepError>(failure), qPrintable(failureText(failure)));
    }

    void deepErrorBodiesAreNoResponse_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("errors") << R"({"errors":)" + deepJobText(10000, "[", R"("kaputt")", "]") + "}";
        QTest::newRow("context") << R"({"errors":"x","context":)" + deepJobText(10000, R"({"a":)", "1", "}") + "}";
    }
    void deepErrorBodiesAreNoResponse()
    {
        QFETCH(QByteArray, body);
        m_env->backend().respond("GET", QStringLiteral("/jobs/1001"),
                                 BackendResponse::raw(404, body, "application/json"));
        const std::exception_ptr failure = awaitFailure(m_repository->getJobByNumber(QStringLiteral("1001")));
        QVERIFY2(failedWith<NoResponseError>(failure), qPrintable(failureText(failure)));
    }

    void deepTopicFrameIsLoggedAndDropped()
    {
        QSignalSpy messages(m_repository->job(), &TopicStream::message);
        QTRY_VERIFY(m_env->backend().subscribedTopics().contains(QStringLiteral("jobs")));
        m_env->backend().sendRawFrame(
            QString::fromUtf8(R"({"topic":"jobs","event":"update","data":)" + jobWithParents(10000) + "}"));
        m_env->backend().createRecord(QStringLiteral("jobs"), Json{{"job_number", "1005"}});
        QTRY_COMPARE(messages.count(), 1);
        QCOMPARE(messages.first().first().value<TopicMessage>().record<Job>().jobNumber, QStringLiteral("1005"));
        QVERIFY(m_env->logText().contains(QStringLiteral("[WARNING] Dropped a WebSocket frame nested deeper than 64")));
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiJobRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(DeepJobAnswerTest)
#include "deep_job_answer_test.moc"
