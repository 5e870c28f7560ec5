#include <QSignalSpy>
#include <QTest>

#include "../account_support/json_printing.h"
#include "../repository_support/failure_text.h"
#include "api_repository/api_error.h"
#include "core/topics/topic_stream.h"
#include "signature_repository/api_signature_repository.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"

Q_DECLARE_METATYPE(JobToSignReply)

namespace {

const QByteArray pngBytes = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(24, '\1');

Json requestJson(const char *id, int pad, Json signature = nullptr, Json code = nullptr)
{
    return Json{{"job_to_sign_id", id},
                {"signature_pad", pad},
                {"request_type", 0},
                {"signature", signature},
                {"entered_code", code}};
}

JobToSign request(const char *id, int pad = 2)
{
    JobToSign request;
    request.jobToSignId = QString::fromLatin1(id);
    request.signaturePad = pad;
    request.serialNumber = QStringLiteral("IMEI-1");
    return request;
}

QStringList ids(const QSignalSpy &spy)
{
    QStringList result;
    for (const QList<QVariant> &arguments : spy)
        result << arguments.first().value<TopicMessage>().record<JobToSign>().jobToSignId;
    return result;
}

TopicMessage message(const char *event, const JobToSign &record)
{
    return TopicMessage{QString::fromLatin1(event), QVariant::fromValue(record)};
}

} // namespace

class ApiSignatureRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_unique<ApiSignatureRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void padSeesItsRequestsAndRequesterOnlyItsOwn()
    {
        QSignalSpy pad(m_repository->signature(2), &TopicStream::message);
        QSignalSpy requester(m_repository->signature(2, QStringLiteral("x")), &TopicStream::message);
        QTRY_VERIFY(m_env->backend().subscribedTopics().contains(QStringLiteral("jobsToSign")));
        QCOMPARE(m_env->backend().openWebSocketCount(), 1);

        m_env->backend().publish(QStringLiteral("jobsToSign"), QStringLiteral("create"), requestJson("a", 2));
        m_env->backend().publish(QStringLiteral("jobsToSign"), QStringLiteral("create"), requestJson("b", 3));
        m_env->backend().publish(QStringLiteral("jobsToSign"), QStringLiteral("update"),
                                 requestJson("x", 3, "sig.png"));
        m_env->backend().publish(QStringLiteral("jobsToSign"), QStringLiteral("create"), requestJson("c", 2));
        QTRY_COMPARE(pad.count(), 2);
        QTRY_COMPARE(requester.count(), 1);
        QCOMPARE(ids(pad), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
        QCOMPARE(ids(requester), QStringList{QStringLiteral("x")});
        QCOMPARE(requester.first().first().value<TopicMessage>().event, QStringLiteral("update"));
    }

    void onlyAnAnswerWithSignatureOrCodeCompletesARequest_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("id");
        QTest::addColumn<std::optional<QString>>("signature");
        QTest::addColumn<std::optional<QString>>("code");
        QTest::addColumn<JobToSignReply>("reply");
        const std::optional<QString> none;
        QTest::newRow("the backend echoes the new request") << "create"
                                                            << "x" << none << none << JobToSignReply::none;
        QTest::newRow("an update with an empty signature")
            << "update"
            << "x" << std::optional<QString>(QString()) << none << JobToSignReply::none;
        QTest::newRow("signed") << "update"
                                << "x" << std::optional<QString>(QStringLiteral("sig.png")) << none
                                << JobToSignReply::answered;
        QTest::newRow("code typed") << "update"
                                    << "x" << none << std::optional<QString>(QStringLiteral("0815"))
                                    << JobToSignReply::answered;
        QTest::newRow("cancelled on the pad") << "delete"
                                              << "x" << none << none << JobToSignReply::withdrawn;
        QTest::newRow("another request") << "update"
                                         << "y" << std::optional<QString>(QStringLiteral("sig.png")) << none
                                         << JobToSignReply::none;
    }
    void onlyAnAnswerWithSignatureOrCodeCompletesARequest()
    {
        QFETCH(QString, event);
        QFETCH(QString, id);
        QFETCH(std::optional<QString>, signature);
        QFETCH(std::optional<QString>, code);
        QFETCH(JobToSignReply, reply);
        JobToSign record = request("");
        record.jobToSignId = id;
        record = record.copyWith(code, signature);
        QCOMPARE(jobToSignReply(message(event.toLatin1().constData(), record), QStringLiteral("x")), reply);
    }

    void createdRequestCarriesItsId()
    {
        const JobToSign created = await(m_repository->createRequest(request("")));
        const BackendRequest sent = m_env->backend().requests().last();
        QCOMPARE(sent.path, QStringLiteral("/jobs-to-sign"));
        QVERIFY(!sent.json().contains("job_to_sign_id"));
        QVERIFY(!created.jobToSignId.isEmpty());
        QCOMPARE(created.serialNumber, QStringLiteral("IMEI-1"));
    }

    void padListsItsOpenRequests()
    {
        m_env->backend().seed(QStringLiteral("jobs-to-sign"), requestJson("a", 2));
        m_env->backend().seed(QStringLiteral("jobs-to-sign"), requestJson("b", 2, "sig.png"));
        m_env->backend().seed(QStringLiteral("jobs-to-sign"), requestJson("c", 3));
        const QList<JobToSign> open = await(m_repository->listJobsToSign(2));
        QCOMPARE(m_env->backend().requests().last().query.query(QUrl::FullyEncoded),
                 QStringLiteral("signature_pad=2&signature=null&entered_code=null"));
        QCOMPARE(open.size(), 1);
        QCOMPARE(open.first().jobToSignId, QStringLiteral("a"));

        Json broken = requestJson("e", 2);
        broken["request_type"] = 4;
        m_env->backend().respond("GET", QStringLiteral("/jobs-to-sign"),
                                 BackendResponse::json({{"entities", Json::array({broken})}, {"count", 1}}));
        const QString text = failureText(awaitFailure(m_repository->listJobsToSign(2)));
        QVERIFY2(text.startsWith(QStringLiteral("Failed to parse jobToSign data: ")), qPrintable(text));
    }

    void padAnswersWithACode()
    {
        m_env->backend().seed(QStringLiteral("jobs-to-sign"), requestJson("j 1", 2));
        await(m_repository->setCode(QStringLiteral("0815"), request("j 1")));
        const BackendRequest put = m_env->backend().requests().last();
        QCOMPARE(put.segments, (QStringList{QStringLiteral("jobs-to-sign"), QStringLiteral("j 1")}));
        COMPARE_JSON(put.json()["entered_code"], "0815");
        COMPARE_JSON(put.json()["signature"], nullptr);
    }

    void failuresOfTheAnswersCarryTheirOwnText()
    {
        m_env->backend().respond("PUT", QStringLiteral("/jobs-to-sign/j1"), BackendResponse::dropConnection());
        const std::exception_ptr failure = awaitFailure(m_repository->setCode(QStringLiteral("0815"), request("j1")));
        QVERIFY2(failureText(failure).startsWith(QStringLiteral("Failed to set code in jobToSign: ")),
                 qPrintable(failureText(failure)));
        QVERIFY(!failedWith<ApiError>(failure));

        const int puts = m_env->backend().requestCount("PUT", QStringLiteral("/jobs-to-sign/j1"));
        const QString text =
            failureText(awaitFailure(m_repository->uploadSignature(QByteArray("keine Unterschrift"), request("j1"))));
        QCOMPARE(text,
                 QStringLiteral("Failed to upload signature image: Could not determine Fileformat for the image."));
        QCOMPARE(m_env->backend().requestCount("PUT", QStringLiteral("/jobs-to-sign/j1")), puts);
    }

    void padAnswersWithASignaturePicture()
    {
        m_env->backend().seed(QStringLiteral("jobs-to-sign"), requestJson("j1", 2));
        await(m_repository->uploadSignature(pngBytes, request("j1")));
        const QList<BackendRequest> log = m_env->backend().requests();
        QCOMPARE(log.at(0).path, QStringLiteral("/jobs-to-sign/file-upload-url"));
        const QString fileName = QString::fromStdString(log.last().json()["signature"]);
        QCOMPARE(log.last().path, QStringLiteral("/jobs-to-sign/j1"));
        QCOMPARE(m_env->backend().uploadedFiles().value(fileName).contentType, QByteArray("image/png"));
    }

    void cancellingClosesTheStreamAndDeletesAsTold()
    {
        m_env->backend().seed(QStringLiteral("jobs-to-sign"), requestJson("j1", 2));
        m_env->backend().seed(QStringLiteral("jobs-to-sign"), requestJson("j2", 2));
        m_repository->signature(2);
        QTRY_COMPARE(m_env->backend().openWebSocketCount(), 1);
        await(m_repository->cancelRequest(request("j1"), true, false));
        QVERIFY(m_env->backend().requests().isEmpty());
        QTRY_COMPARE(m_env->backend().openWebSocketCount(), 0);

        m_repository->signature(2);
        QTRY_COMPARE(m_env->backend().openWebSocketCount(), 1);
        await(m_repository->cancelRequest(request("j1"), false));
        QCOMPARE(m_env->backend().requests().last().method, QByteArray("DELETE"));
        QCOMPARE(m_env->backend().records(QStringLiteral("jobs-to-sign")).size(), size_t(1));
        QCOMPARE(m_env->backend().openWebSocketCount(), 1);

        await(m_repository->cancelRequest(request("j2")));
        QVERIFY(m_env->backend().records(QStringLiteral("jobs-to-sign")).empty());
        QTRY_COMPARE(m_env->backend().openWebSocketCount(), 0);
        QVERIFY(failedWith<NotFoundError>(awaitFailure(m_repository->cancelRequest(request("j2"), false))));
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiSignatureRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(ApiSignatureRepositoryTest)
#include "api_signature_repository_test.moc"
