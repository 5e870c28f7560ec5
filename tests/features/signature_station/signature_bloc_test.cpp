// The signature station's holder on in-memory repositories: the queue from load and topic, the
// answers, cancelling, retries and closing.

#include <QSignalSpy>
#include <QTest>

#include "api_repository/api_error.h"
#include "core/topics/topic_stream.h"
#include "features/signature_station/blocs/signature_bloc.h"
#include "station_fakes.h"
#include "support/api_test_environment.h"
#include "support/fakes/fake_signature_repository.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace signature_station;
using namespace std::chrono_literals;

namespace {

// Exercises the station holder for pad 1 on fakes whose answers a test can set, fail, stall or
// release. Events go in through add and topic messages through publish, and the results are read
// from the state, from recorded states, from the fakes' call lists and from the delays the holder
// asked for. Most tests call start first, which loads offers and queue and subscribes, and attach
// a recorder after it so that their own changes are what gets recorded. The fakes are made before
// the holder, which is built on the first call of bloc().
QStringList stationQueueIds(const SignatureState &state)
{
    QStringList ids;
    for (const JobToSign &job : state.jobsToSign)
        ids << job.jobToSignId;
    return ids;
}

// Reduces recorded states to their statuses, so a test can compare the whole sequence and notice a
// missing, extra or repeated state.
QList<SignatureStatus> stationStatuses(const QList<SignatureState> &states)
{
    QList<SignatureStatus> statuses;
    for (const SignatureState &state : states)
        statuses << state.status;
    return statuses;
}

} // namespace

class SignatureBlocTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiTestEnvironment> m_env;
    // Both fakes are shared with the holder, so a test can change the lists or the script while it
    // runs, and the next load sees the change.
    std::shared_ptr<StationFakeOffers> m_offers;
    std::shared_ptr<FakeSignatureRepository> m_signatures;
    StationDelays m_delays;
    std::unique_ptr<SignatureBloc> m_bloc;

    // Builds the holder on first use, after init has made the fakes. cleanup empties the pointer,
    // so the next test gets a new holder on its own fakes instead of the previous one.
    SignatureBloc &bloc()
    {
        if (!m_bloc)
            m_bloc = std::make_unique<SignatureBloc>(m_offers, m_signatures, 1, m_delays.function());
        return *m_bloc;
    }

    // The pad's stream as the holder opened it.
    void publish(const QString &event, const JobToSign &job) { m_signatures->answer(job, event); }

    // Started as the hub tile starts it, and settled.
    void start(const QList<JobToSign> &open)
    {
        m_signatures->createdRequests = open;
        bloc().add(LoadOffers{});
        bloc().add(LoadJobsToSign{});
        bloc().add(SubscribeJobsToSign{});
        QTRY_COMPARE(m_signatures->script.calls.count(QStringLiteral("listJobsToSign 1")), 1);
        QTRY_COMPARE(bloc().state().status, SignatureStatus::loaded);
        // The loaded status can come from the offers alone, so the queue's length is awaited as
        // well. With an empty list this holds at once.
        QTRY_COMPARE(stationQueueIds(bloc().state()).size(), open.size());
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_offers = std::make_shared<StationFakeOffers>();
        m_signatures = std::make_shared<FakeSignatureRepository>();
        // The delays asked for in one test must not count in the next, where their exact order may
        // be compared.
        m_delays = {};
    }
    void cleanup()
    {
        m_bloc.reset();
        m_env.reset();
    }

    void startLoadsEnabledOffersAndThePadsQueue()
    {
        m_offers->enabled = {stationOffer(u"o1"_qs, u"Displaytausch"_qs)};
        StateRecorder<SignatureBloc> recorder(bloc());
        // Before any event the pad number is set and everything else has its default value.
        QCOMPARE(bloc().state(), SignatureState{.keypadNumber = 1});
        start({stationRequest(u"a"_qs), stationRequest(u"b"_qs, SignatureType::codeRequest)});
        // A list with the single entry true says two things: the offers were asked for once, and
        // with the filter for enabled ones.
        QCOMPARE(m_offers->onlyEnabledAsked, QList<bool>{true});
        QVERIFY(m_signatures->script.calls.contains(u"signature 1 "_qs));
        QCOMPARE(stationQueueIds(bloc().state()), (QStringList{u"a"_qs, u"b"_qs}));
        QCOMPARE(bloc().state().offers.size(), 1);
        QCOMPARE(recorder.states.first().status, SignatureStatus::loading);
        QCOMPARE(recorder.states.last().status, SignatureStatus::loaded);
    }

    void topicMessagesChangeTheQueue_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<JobToSign>("job");
        QTest::addColumn<QStringList>("queue");
        QTest::addColumn<bool>("emits");
        QTest::newRow("create for this pad is appended")
            << u"create"_qs << stationRequest(u"n"_qs) << QStringList{u"a"_qs, u"b"_qs, u"n"_qs} << true;
        QTest::newRow("create for pad 2 never arrives")
            << u"create"_qs << stationRequest(u"n"_qs, SignatureType::jobCreated, 2) << QStringList{u"a"_qs, u"b"_qs}
            << false;
        QTest::newRow("create of a queued request shows once")
            << u"create"_qs << stationRequest(u"a"_qs) << QStringList{u"a"_qs, u"b"_qs} << false;
        // The update names a request that is not queued, so the row shows that an update does not
        // add one either.
        QTest::newRow("update changes nothing")
            << u"update"_qs << stationRequest(u"n"_qs) << QStringList{u"a"_qs, u"b"_qs} << false;
        QTest::newRow("delete of a queued request removes it")
            << u"delete"_qs << stationRequest(u"a"_qs) << QStringList{u"b"_qs} << true;
        QTest::newRow("delete of an unknown request emits nothing")
            << u"delete"_qs << stationRequest(u"x"_qs) << QStringList{u"a"_qs, u"b"_qs} << false;
    }

    void topicMessagesChangeTheQueue()
    {
        QFETCH(QString, event);
        QFETCH(JobToSign, job);
        QFETCH(QStringList, queue);
        QFETCH(bool, emits);
        start({stationRequest(u"a"_qs), stationRequest(u"b"_qs)});
        StateRecorder<SignatureBloc> recorder(bloc());
        publish(event, job);
        // Checked without waiting: the message is handled inside publish. The rows with false
        // demand that no state comes at all, not even one with an unchanged queue.
        QCOMPARE(recorder.states.size(), emits ? 1 : 0);
        QCOMPARE(stationQueueIds(bloc().state()), queue);
    }

    void aMessageWhileConfirmingOrFailingShowsTheQueueAgain()
    {
        start({stationRequest(u"a"_qs)});
        bloc().add(ProcessSignatureRequest{stationRequest(u"a"_qs), [] {
                                               return QByteArray("png");
                                           }});
        QTRY_COMPARE(bloc().state().status, SignatureStatus::confirmed);
        // Running everything that is pending shows that confirmed does not end by itself. Here the
        // topic message ends it, and the queue then holds "n" without the answered "a".
        runUntilIdle();
        QCOMPARE(bloc().state().status, SignatureStatus::confirmed);
        publish(u"create"_qs, stationRequest(u"n"_qs));
        QCOMPARE(bloc().state().status, SignatureStatus::loaded);
        QCOMPARE(stationQueueIds(bloc().state()), QStringList{u"n"_qs});
    }

    // The load's answer replaces the queue, but what changed while it was under way stays changed:
    // a request announced meanwhile is kept once, one answered or deleted meanwhile does not return.
    void changesDuringALoadSurviveItsAnswer_data()
    {
        QTest::addColumn<QList<JobToSign>>("listed");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QStringList>("queue");
        QTest::newRow("announced and listed shows once")
            << QList<JobToSign>{stationRequest(u"a"_qs), stationRequest(u"n"_qs)} << u"create"_qs << u"n"_qs
            << QStringList{u"a"_qs, u"n"_qs};
        QTest::newRow("announced after the list was made stays")
            << QList<JobToSign>{stationRequest(u"a"_qs)} << u"create"_qs << u"n"_qs << QStringList{u"a"_qs, u"n"_qs};
        QTest::newRow("deleted meanwhile does not come back")
            << QList<JobToSign>{stationRequest(u"a"_qs), stationRequest(u"d"_qs)} << u"delete"_qs << u"d"_qs
            << QStringList{u"a"_qs};
    }

    void changesDuringALoadSurviveItsAnswer()
    {
        QFETCH(QList<JobToSign>, listed);
        QFETCH(QString, event);
        QFETCH(QString, id);
        QFETCH(QStringList, queue);
        m_signatures->createdRequests = listed;
        // Holding the answer back opens the gap in which the message arrives. The subscription is
        // added before the load, so the topic is already heard when publish runs.
        m_signatures->script.stall(u"listJobsToSign"_qs);
        bloc().add(SubscribeJobsToSign{});
        bloc().add(LoadJobsToSign{});
        // One waiting call proves the load is under way; a message published earlier would test
        // the plain topic case instead.
        QTRY_COMPARE(m_signatures->script.waitingCount(), 1);
        publish(event, stationRequest(id));
        m_signatures->script.release();
        QTRY_COMPARE(m_signatures->script.waitingCount(), 0);
        // The answer is merged with what happened meanwhile. With "a" and "d" listed and "d"
        // deleted during the load, "a" is left; with "a" listed and "n" announced during the load,
        // the queue is "a", "n".
        QTRY_COMPARE(stationQueueIds(bloc().state()), queue);
        QCOMPARE(bloc().state().status, SignatureStatus::loaded);
    }

    void aRequestAnsweredDuringAReloadDoesNotReturn()
    {
        start({stationRequest(u"a"_qs), stationRequest(u"b"_qs)});
        m_signatures->script.stall(u"listJobsToSign"_qs);
        bloc().add(LoadJobsToSign{});
        QTRY_COMPARE(m_signatures->script.waitingCount(), 1);
        bloc().add(ProcessCodeRequest{stationRequest(u"a"_qs), u"1234"_qs});
        // The answered request must have left the queue before the stalled load is released,
        // otherwise the test would not show that the later list fails to bring it back.
        QTRY_COMPARE(stationQueueIds(bloc().state()), QStringList{u"b"_qs});
        m_signatures->script.release();
        QTRY_COMPARE(m_signatures->script.waitingCount(), 0);
        QTRY_COMPARE(bloc().state().status, SignatureStatus::loaded);
        QCOMPARE(stationQueueIds(bloc().state()), QStringList{u"b"_qs});
    }

    void anEmptyPadGivesOneErrorAndKeepsTheRequest()
    {
        start({stationRequest(u"a"_qs)});
        StateRecorder<SignatureBloc> recorder(bloc());
        bloc().add(ProcessSignatureRequest{stationRequest(u"a"_qs), [] {
                                               return QByteArray();
                                           }});
        // The empty drawing is noticed within add, so both states are there without waiting, and
        // the request stays in the queue for another attempt.
        QCOMPARE(stationStatuses(recorder.states),
                 (QList<SignatureStatus>{SignatureStatus::loading, SignatureStatus::error}));
        QCOMPARE(bloc().state().message, u"Es wurde keine Unterschrift gezeichnet"_qs);
        QCOMPARE(stationQueueIds(bloc().state()), QStringList{u"a"_qs});
        // An upload started late would show up after this run, which gives the check for its
        // absence a meaning. The calls are joined into one string because contains on the list
        // would match whole entries only.
        runUntilIdle();
        QVERIFY(!m_signatures->script.calls.join(u'|').contains(u"upload"_qs));
    }

    void aStoredSignatureConfirmsUntilSkipped()
    {
        start({stationRequest(u"a"_qs), stationRequest(u"b"_qs)});
        StateRecorder<SignatureBloc> recorder(bloc());
        bloc().add(ProcessSignatureRequest{stationRequest(u"a"_qs), [] {
                                               return QByteArray("png");
                                           }});
        QTRY_COMPARE(bloc().state().status, SignatureStatus::confirmed);
        QVERIFY(m_signatures->script.calls.contains(u"uploadSignature a"_qs));
        // By the time the confirmation shows, the holder has asked for a pause of 500 ms. The
        // value is read from the recorded delays, so no clock is involved.
        QVERIFY(m_delays.asked.contains(500ms));
        QCOMPARE(stationQueueIds(bloc().state()), QStringList{u"b"_qs});
        bloc().add(SkipAnimation{});
        // The second skip finds the confirmation already over and must not emit another state: the
        // sequence below ends with a single loaded.
        bloc().add(SkipAnimation{});
        QCOMPARE(
            stationStatuses(recorder.states),
            (QList<SignatureStatus>{SignatureStatus::loading, SignatureStatus::confirmed, SignatureStatus::loaded}));
    }

    void failedAnswersKeepTheRequestFirst_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<bool>("logged");
        QTest::newRow("upload") << u"uploadSignature"_qs << true;
        QTest::newRow("code") << u"setCode"_qs << true;
        // A failed cancel shows its error on the station like the other two but writes no "Fehler
        // beim" line to the log.
        QTest::newRow("cancel") << u"cancelRequest"_qs << false;
    }

    void failedAnswersKeepTheRequestFirst()
    {
        QFETCH(QString, method);
        QFETCH(bool, logged);
        start({stationRequest(u"a"_qs), stationRequest(u"b"_qs)});
        // All three methods fail with the same text, whatever it says about codes, because the
        // test is that the holder passes the exception's message on unchanged.
        m_signatures->script.failWith(method, std::runtime_error("Failed to set code in jobToSign: kaputt"));
        const JobToSign first = stationRequest(u"a"_qs);
        if (method == u"uploadSignature"_qs)
            bloc().add(ProcessSignatureRequest{first, [] {
                                                   return QByteArray("png");
                                               }});
        else if (method == u"setCode"_qs)
            bloc().add(ProcessCodeRequest{first, u"97531"_qs});
        else
            bloc().add(CancelSignatureRequest{first});
        QTRY_COMPARE(bloc().state().status, SignatureStatus::error);
        QCOMPARE(bloc().state().message, u"Failed to set code in jobToSign: kaputt"_qs);
        QCOMPARE(stationQueueIds(bloc().state()), (QStringList{u"a"_qs, u"b"_qs}));
        const QString log = m_env->logText();
        QCOMPARE(log.contains(u"Fehler beim"_qs), logged);
        // The code a customer entered must stay out of the log even when storing it fails. It is
        // sent in the "code" row; the other rows pass here without having used it.
        QVERIFY(!log.contains(u"97531"_qs));
    }

    void aCancelledRequestGoesAtOnceAndItsDeleteFindsNothing()
    {
        start({stationRequest(u"a"_qs), stationRequest(u"b"_qs)});
        bloc().add(CancelSignatureRequest{stationRequest(u"a"_qs)});
        // The request leaves the queue once the cancel succeeds, without waiting for the topic.
        // The delete that follows finds no such request and therefore emits nothing.
        QTRY_COMPARE(stationQueueIds(bloc().state()), QStringList{u"b"_qs});
        QVERIFY(m_signatures->script.calls.contains(u"cancelRequest a 0 1"_qs));
        StateRecorder<SignatureBloc> recorder(bloc());
        publish(u"delete"_qs, stationRequest(u"a"_qs));
        QVERIFY(recorder.states.isEmpty());
    }

    void aFailedLoadIsTriedAgainLaterAndLonger()
    {
        m_signatures->script.failWith(u"listJobsToSign"_qs, NetworkError("Netzwerkfehler"));
        m_offers->script.failWith(u"listOffers"_qs, NetworkError("Netzwerkfehler"));
        StateRecorder<SignatureBloc> recorder(bloc());
        bloc().add(LoadOffers{});
        bloc().add(LoadJobsToSign{});
        QTRY_VERIFY(m_signatures->script.calls.count(u"listJobsToSign 1"_qs) >= 5);
        // Each failed try shows its error; the retries go on behind it. A call is counted when it is made,
        // its failure comes a turn later, so the fifth error is awaited, not sampled.
        QTRY_VERIFY(stationStatuses(recorder.states).count(SignatureStatus::error) >= 5);
        // The script and the list are both changed before the next wait, so the retry that finally
        // succeeds already finds "a".
        m_signatures->script.succeed(u"listJobsToSign"_qs);
        m_offers->script.succeed(u"listOffers"_qs);
        m_signatures->createdRequests = {stationRequest(u"a"_qs)};
        QTRY_COMPARE(stationQueueIds(bloc().state()), QStringList{u"a"_qs});
        const int loadsAfterSuccess = int(m_signatures->script.calls.count(u"listJobsToSign 1"_qs));
        // Offers and requests fail side by side and their delays land in the same list, so this
        // looks for the values 1, 2 and 4 seconds and not for an order.
        QVERIFY(m_delays.asked.contains(1s) && m_delays.asked.contains(2s) && m_delays.asked.contains(4s));
        QVERIFY(std::all_of(m_delays.asked.begin(), m_delays.asked.end(), [](auto d) { return d <= 30s; }));
        runUntilIdle();
        // A successful load ends the chain of retries: after everything pending has run, the
        // number of calls is the same.
        QCOMPARE(int(m_signatures->script.calls.count(u"listJobsToSign 1"_qs)), loadsAfterSuccess);
    }

    void theRetryDelayStopsGrowingAtThirtySeconds()
    {
        m_signatures->script.failWith(u"listJobsToSign"_qs, NetworkError("Netzwerkfehler"));
        bloc().add(LoadJobsToSign{});
        // These are delays asked for, not time spent: the first eight add up to 121 seconds, far
        // more than QTRY_VERIFY waits by default.
        QTRY_VERIFY(m_delays.asked.size() >= 8);
        // The delay doubles from 1 to 16 seconds, and the next step of 32 is cut to 30 and stays
        // there. Only the requests are loaded here, so no delays of the offers mix in. The first
        // eight are compared because the retries go on and the list may already be longer.
        QCOMPARE(m_delays.asked.mid(0, 8), (QList<std::chrono::milliseconds>{1s, 2s, 4s, 8s, 16s, 30s, 30s, 30s}));
    }

    void aReconnectReloadsQueueAndOffers()
    {
        start({stationRequest(u"a"_qs)});
        m_signatures->createdRequests = {stationRequest(u"a"_qs), stationRequest(u"missed"_qs)};
        m_offers->enabled = {stationOffer(u"o1"_qs, u"Neu"_qs)};
        // The lists were changed after start and no message was published, so the new request and
        // the offer can reach the state only through the loads that the reconnect sets off.
        m_signatures->reconnectAll();
        QTRY_COMPARE(stationQueueIds(bloc().state()), (QStringList{u"a"_qs, u"missed"_qs}));
        QTRY_COMPARE(bloc().state().offers.size(), 1);
    }

    void closingBeforeSubscribingLogsOneErrorAndCloses()
    {
        m_signatures->script.failWith(u"cancelSubscription"_qs, std::runtime_error("keine Verbindung"));
        // The spy has to listen before close is called, as the signal comes during that call.
        QSignalSpy closed(&bloc(), &BlocBase::closed);
        bloc().close();
        QCOMPARE(closed.size(), 1);
        // The failed unsubscribe is awaited because its log line may come after closing is done.
        // It must neither hold the closing up nor be logged twice.
        QTRY_COMPARE(int(m_env->logText().count(u"Fehler beim Beenden der Unterschriftsanfragen: keine Verbindung"_qs)),
                     1);
        QVERIFY(bloc().isClosed());
    }
};

MORVANTIS_GUILESS_TEST(SignatureBlocTest)
#include "signature_bloc_test.moc"
