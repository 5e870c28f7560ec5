// The signature station's holder on the real repositories and client against the test backend: which
// requests reach this pad, what a lost topic connection missed, and how a signature is stored.

#include <QTest>

#include "api_repository/express_api_repository.h"
#include "features/signature_station/blocs/signature_bloc.h"
#include "offer_repository/api_offer_repository.h"
#include "signature_repository/api_signature_repository.h"
#include "station_fakes.h"
#include "support/api_test_environment.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;
using namespace signature_station;

namespace {

// Runs the station holder for pad 1 on the real repositories and checks both ends: the queue in
// its state and the requests the test backend recorded. Records put in with seed are found by a
// load, while createRecord, updateRecord and deleteRecord also announce the change on the topic.
// The start helper builds the holder, adds the two loads and the subscription, and returns once
// the topic is open and the expected queue shows; the tests change records after that. What a
// change did is awaited with QTRY_COMPARE, since it travels through the backend.
Json stationBackendRequest(const char *id, std::optional<int> pad, int type = 0)
{
    Json request{{"job_to_sign_id", id}, {"errors", Json::array()}, {"serial_number", "SN-1"},
                 {"request_type", type}, {"signature", nullptr},    {"entered_code", nullptr}};
    // Without a pad the key is left out altogether rather than sent as null, which gives the "no
    // pad" record that pad 1 is expected to show.
    if (pad)
        request["signature_pad"] = *pad;
    return request;
}

// Ids in queue order, so a comparison with a list checks the order of arrival as well as the
// members.
QStringList stationBackendQueue(const SignatureBloc &bloc)
{
    QStringList ids;
    for (const JobToSign &job : bloc.state().jobsToSign)
        ids << job.jobToSignId;
    return ids;
}

} // namespace

class SignatureBlocAgainstBackendTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<SignatureBloc> m_bloc;
    StationDelays m_delays;

    TestBackend &backend() { return m_env->backend(); }

    // Starts the station and waits until its queue shows `listed`: the offers and the requests load side
    // by side and either may be in first, and the requests' records are read off the UI thread after
    // their answer came, so neither the status nor the answer's log line tells that they are shown.
    [[nodiscard]] bool start(const QStringList &listed)
    {
        auto api = m_env->api();
        m_bloc = std::make_unique<SignatureBloc>(std::make_shared<ApiOfferRepository>(api),
                                                 std::make_shared<ApiSignatureRepository>(api), 1, m_delays.function());
        m_bloc->add(LoadOffers{});
        m_bloc->add(LoadJobsToSign{});
        m_bloc->add(SubscribeJobsToSign{});
        // A record created before the backend knows the subscription would not be announced to
        // this station, so the tests must not go on until the topic is listed.
        if (!QTest::qWaitFor([this] { return backend().subscribedTopics().contains(u"jobsToSign"_s); }))
            return false;
        if (!QTest::qWaitFor([&] {
                return m_bloc->state().status == SignatureStatus::loaded && stationBackendQueue(*m_bloc) == listed;
            }))
            return false;
        runUntilIdle();
        return true;
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_delays = {};
    }
    void cleanup()
    {
        // The holder goes first because its repositories work on the environment's api.
        m_bloc.reset();
        m_env.reset();
    }

    void onlyThisPadsRequestsArrive()
    {
        backend().seed(u"jobs-to-sign"_s, stationBackendRequest("listed", 1));
        backend().seed(u"jobs-to-sign"_s, stationBackendRequest("elsewhere", 3));
        QVERIFY(start({u"listed"_s}));
        QVERIFY(backend().requests("GET", u"/jobs-to-sign"_s).first().query.toString().contains(u"signature_pad=1"_s));
        // The foreign record is created before the one without a pad. Once "no pad" shows, the
        // earlier message has had its turn, so the missing "other pad" means it was kept out and
        // not merely late.
        backend().createRecord(u"jobs-to-sign"_s, stationBackendRequest("other pad", 2));
        backend().createRecord(u"jobs-to-sign"_s, stationBackendRequest("no pad", std::nullopt));
        QTRY_COMPARE(stationBackendQueue(*m_bloc), (QStringList{u"listed"_s, u"no pad"_s}));
        backend().updateRecord(u"jobs-to-sign"_s, u"listed"_s, {{"serial_number", "SN-2"}});
        // The "last" record marks the point by which the update before it has been delivered. The
        // serial number is still SN-1 then, so an update leaves a queued request as it was.
        backend().createRecord(u"jobs-to-sign"_s, stationBackendRequest("last", 1));
        QTRY_COMPARE(stationBackendQueue(*m_bloc), (QStringList{u"listed"_s, u"no pad"_s, u"last"_s}));
        QCOMPARE(m_bloc->state().jobsToSign.first().serialNumber, u"SN-1"_s);
        backend().deleteRecord(u"jobs-to-sign"_s, u"no pad"_s);
        QTRY_COMPARE(stationBackendQueue(*m_bloc), (QStringList{u"listed"_s, u"last"_s}));
    }

    void aLostTopicReloadsWhatItMissed()
    {
        backend().seed(u"jobs-to-sign"_s, stationBackendRequest("before", 1));
        QVERIFY(start({u"before"_s}));
        const int loads = backend().requestCount("GET", u"/jobs-to-sign"_s);
        backend().abortWebSockets();
        // Changed while the station could not hear it: no message ever comes for these.
        backend().seed(u"jobs-to-sign"_s, stationBackendRequest("missed", 1));
        // With the log emptied, the counts of 1 below stand for the reload after the lost
        // connection and not for the loads made by start. The offers are fetched again too, once.
        backend().clearRequests();
        QTRY_COMPARE(backend().requestCount("GET", u"/jobs-to-sign"_s), 1);
        QVERIFY(loads >= 1);
        QTRY_COMPARE(stationBackendQueue(*m_bloc), (QStringList{u"before"_s, u"missed"_s}));
        QCOMPARE(backend().requestCount("GET", u"/offers"_s), 1);
    }

    void aSignatureIsUploadedWithoutTokenAndStoredInTheRequest()
    {
        backend().seed(u"jobs-to-sign"_s, stationBackendRequest("r1", 1));
        QVERIFY(start({u"r1"_s}));
        backend().clearRequests();
        const JobToSign request = m_bloc->state().jobsToSign.first();
        // Eight bytes of PNG signature, their length given explicitly, and 64 filler bytes make
        // 72. It need not be a valid picture, since the test compares bytes.
        const QByteArray png = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(64, 'x');
        m_bloc->add(ProcessSignatureRequest{request, [png] {
                                                return png;
                                            }});
        QTRY_COMPARE(m_bloc->state().status, SignatureStatus::confirmed);
        QCOMPARE(backend().requestCount("GET", u"/jobs-to-sign/file-upload-url"_s), 1);
        int uploads = 0;
        for (const BackendRequest &sent : backend().requests()) {
            // The picture goes to an address outside the API, where the session's token must not
            // be sent along.
            if (sent.outsideApi && sent.method == "PUT") {
                ++uploads;
                QVERIFY(!sent.hasHeader("authorization"));
                QCOMPARE(sent.body, png);
            }
        }
        QCOMPARE(uploads, 1);
        const QList<BackendRequest> stored = backend().requests("PUT", u"/jobs-to-sign/r1"_s);
        QCOMPARE(stored.size(), 1);
        // The request stores the name of the file, not its bytes. Looking that name up among the
        // uploads ties the two PUT requests together.
        const std::string fileName = stored.first().json()["signature"].get<std::string>();
        QVERIFY(!fileName.empty());
        QVERIFY(backend().uploadedFiles().contains(QString::fromStdString(fileName)));
        QVERIFY(m_bloc->state().jobsToSign.isEmpty());
    }
};

MORVANTIS_GUILESS_TEST(SignatureBlocAgainstBackendTest)
#include "signature_bloc_against_backend_test.moc"
