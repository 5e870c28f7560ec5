// The television display's holder over in-memory repositories: the starting count, one step per new
// job, the celebration's end, and loading again after failures and lost connections.

#include <QTest>

#include "api_repository/api_error.h"
#include "features/television/blocs/television_bloc.h"
#include "support/fakes/fake_job_repository.h"
#include "support/fakes/scripted_offer_repository.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace television;

using namespace std::chrono_literals;

namespace {

// Answers the closed-jobs query with a fixed total and remembers how it was asked.
class ClosedJobsRepository : public FakeJobRepository {
public:
    qint64 closedTotal = 0;
    QList<JobQueryOptions> queries;
    QStringList searches;

    QCoro::Task<std::pair<qint64, QList<Job>>> queryJobs(QString searchText, QueryOptions options) override
    {
        queries << options;
        searches << searchText;
        co_await script.step(QStringLiteral("queryJobs"));
        co_return std::pair<qint64, QList<Job>>{closedTotal, {}};
    }
};

Shop televisionShop(int jobOffset)
{
    Shop shop;
    ShopDetails details;
    details.jobOffset = jobOffset;
    shop.shopDetails = details;
    return shop;
}

Offer televisionOffer(const QString &id, bool enabled = true)
{
    OfferData data;
    data.offerId = id;
    data.line1 = id;
    data.enabled = enabled;
    return Offer(data);
}

Job televisionJob(const QString &number)
{
    Job job;
    job.jobNumber = number;
    return job;
}

struct TelevisionFixture {
    std::shared_ptr<ClosedJobsRepository> jobs = std::make_shared<ClosedJobsRepository>();
    std::shared_ptr<ScriptedOfferRepository> offers = std::make_shared<ScriptedOfferRepository>();
};

} // namespace

class TelevisionBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void counterStartsAtTheOffsetPlusTheClosedJobs()
    {
        TelevisionFixture fixture;
        fixture.jobs->closedTotal = 34;
        TelevisionBloc bloc(fixture.jobs, fixture.offers, televisionShop(1200));
        StateRecorder recorder(bloc);
        bloc.add(TelevisionLoadCount{});
        QTRY_COMPARE(bloc.state().status, TelevisionStatus::loaded);
        QCOMPARE(bloc.state().count, 1234);
        QCOMPARE(recorder.states.first().status, TelevisionStatus::loading);
        // One closed job is enough to learn the total.
        QCOMPARE(fixture.jobs->queries.size(), 1);
        QCOMPARE(fixture.jobs->queries.first().count, 1);
        QCOMPARE(fixture.jobs->queries.first().offset, 0);
        QCOMPARE(fixture.jobs->queries.first().showArchived, std::optional<bool>(true));
        QCOMPARE(fixture.jobs->searches.first(), QString());
    }

    void onlyTheEnabledOffersAreShown()
    {
        TelevisionFixture fixture;
        fixture.offers->offers = {televisionOffer(QStringLiteral("a")), televisionOffer(QStringLiteral("b"), false),
                                  televisionOffer(QStringLiteral("c"))};
        TelevisionBloc bloc(fixture.jobs, fixture.offers, televisionShop(0));
        bloc.add(TelevisionLoadOffers{});
        QTRY_COMPARE(bloc.state().offers.size(), 2);
        QCOMPARE(fixture.offers->script.calls.first(), QStringLiteral("listOffers 0 1"));
        QCOMPARE(bloc.state().status, TelevisionStatus::loaded);
    }

    void aShopWithoutDetailsGivesAnErrorWithoutAsking()
    {
        TelevisionFixture fixture;
        TelevisionBloc bloc(fixture.jobs, fixture.offers, Shop{});
        bloc.add(TelevisionLoadCount{});
        QTRY_COMPARE(bloc.state().status, TelevisionStatus::error);
        QVERIFY(bloc.state().message);
        QCOMPARE(fixture.jobs->queries.size(), 0);
    }

    void jobMessagesCountOnlyNewJobs_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<int>("steps");
        QTest::newRow("one new job") << QStringList{QStringLiteral("create")} << 1;
        QTest::newRow("three in quick succession")
            << QStringList{QStringLiteral("create"), QStringLiteral("create"), QStringLiteral("create")} << 3;
        QTest::newRow("a change of an existing job") << QStringList{QStringLiteral("update")} << 0;
        QTest::newRow("a deletion") << QStringList{QStringLiteral("delete")} << 0;
        QTest::newRow("mixed") << QStringList{QStringLiteral("update"), QStringLiteral("create"),
                                              QStringLiteral("delete"), QStringLiteral("create")}
                               << 2;
    }

    void jobMessagesCountOnlyNewJobs()
    {
        QFETCH(QStringList, events);
        QFETCH(int, steps);
        TelevisionFixture fixture;
        fixture.jobs->closedTotal = 10;
        TelevisionBloc bloc(fixture.jobs, fixture.offers, televisionShop(0));
        bloc.add(TelevisionLoadCount{});
        QTRY_COMPARE(bloc.state().status, TelevisionStatus::loaded);
        bloc.add(TelevisionSubscribeJobs{});
        StateRecorder recorder(bloc);
        for (const QString &event : events)
            fixture.jobs->publish(televisionJob(QStringLiteral("A1")), event);
        QCOMPARE(bloc.state().count, 10 + steps);
        // Every step is one celebration.
        QCOMPARE(recorder.states.size(), steps);
        for (const TelevisionState &state : std::as_const(recorder.states))
            QCOMPARE(state.status, TelevisionStatus::animation);
    }

    void aMessageWithoutARecordIsIgnored()
    {
        TelevisionFixture fixture;
        TelevisionBloc bloc(fixture.jobs, fixture.offers, televisionShop(0));
        bloc.add(TelevisionSubscribeJobs{});
        fixture.jobs->stream.publish(TopicMessage{QStringLiteral("create"), QVariant()});
        QCOMPARE(bloc.state().count, 0);
        QCOMPARE(bloc.state().status, TelevisionStatus::loaded);
    }

    void theEndOfTheCelebrationKeepsTheCount()
    {
        TelevisionFixture fixture;
        TelevisionBloc bloc(fixture.jobs, fixture.offers, televisionShop(5));
        bloc.add(TelevisionAnimation{});
        QCOMPARE(bloc.state().status, TelevisionStatus::animation);
        bloc.add(TelevisionAnimationEnd{});
        QCOMPARE(bloc.state().status, TelevisionStatus::loaded);
        QCOMPARE(bloc.state().count, 1);
    }

    void aFailedOffersLoadKeepsWhatWasShownAndTriesAgain()
    {
        TelevisionFixture fixture;
        fixture.offers->offers = {televisionOffer(QStringLiteral("a"))};
        fixture.jobs->closedTotal = 3;
        TelevisionBloc bloc(fixture.jobs, fixture.offers, televisionShop(0), {.first = 20ms, .longest = 40ms});
        bloc.add(TelevisionLoadOffers{});
        bloc.add(TelevisionLoadCount{});
        QTRY_COMPARE(bloc.state().offers.size(), 1);
        QTRY_COMPARE(bloc.state().count, 3);

        fixture.offers->script.failWith(QStringLiteral("listOffers"), NetworkError("offline"));
        fixture.offers->offers << televisionOffer(QStringLiteral("b"));
        bloc.add(TelevisionLoadOffers{});
        QTRY_COMPARE(bloc.state().status, TelevisionStatus::error);
        QCOMPARE(bloc.state().offers.size(), 1);
        QCOMPARE(bloc.state().count, 3);
        QVERIFY(bloc.state().message->contains(QStringLiteral("nicht erreichbar")));

        // Asked again by itself, with a longer wait each time, until the backend answers.
        const int failedCalls = int(fixture.offers->listedOffsets.size());
        QTRY_VERIFY(fixture.offers->listedOffsets.size() >= failedCalls + 2);
        fixture.offers->script.succeed(QStringLiteral("listOffers"));
        QTRY_COMPARE(bloc.state().offers.size(), 2);
        QTRY_COMPARE(bloc.state().status, TelevisionStatus::loaded);
        const int settled = int(fixture.offers->listedOffsets.size());
        // Time is what is tested: longer than the retry delays so far, no further request comes.
        QTest::qWait(120);
        QCOMPARE(fixture.offers->listedOffsets.size(), settled);
    }

    void aFailedCountLoadTriesAgain()
    {
        TelevisionFixture fixture;
        fixture.jobs->closedTotal = 7;
        fixture.jobs->script.failWith(QStringLiteral("queryJobs"), NetworkError("offline"));
        TelevisionBloc bloc(fixture.jobs, fixture.offers, televisionShop(100), {.first = 10ms, .longest = 10ms});
        bloc.add(TelevisionLoadCount{});
        QTRY_COMPARE(bloc.state().status, TelevisionStatus::error);
        fixture.jobs->script.succeed(QStringLiteral("queryJobs"));
        QTRY_COMPARE(bloc.state().count, 107);
    }

    void aReconnectLoadsOffersAndCountAgain()
    {
        TelevisionFixture fixture;
        fixture.jobs->closedTotal = 1;
        TelevisionBloc bloc(fixture.jobs, fixture.offers, televisionShop(0));
        bloc.add(TelevisionLoadCount{});
        bloc.add(TelevisionSubscribeJobs{});
        QTRY_COMPARE(bloc.state().count, 1);
        // Two jobs came in while the connection was down.
        fixture.jobs->closedTotal = 3;
        fixture.offers->offers = {televisionOffer(QStringLiteral("neu"))};
        fixture.jobs->stream.announceReconnect();
        QTRY_COMPARE(bloc.state().count, 3);
        QTRY_COMPARE(bloc.state().offers.size(), 1);
    }

    void closingEndsSubscriptionAndRetries()
    {
        TelevisionFixture fixture;
        fixture.offers->script.failWith(QStringLiteral("listOffers"), NetworkError("offline"));
        auto bloc = std::make_unique<TelevisionBloc>(fixture.jobs, fixture.offers, televisionShop(0),
                                                     TelevisionRetryDelays{.first = 30ms, .longest = 30ms});
        bloc->add(TelevisionSubscribeJobs{});
        bloc->add(TelevisionLoadOffers{});
        QTRY_COMPARE(bloc->state().status, TelevisionStatus::error);
        const qsizetype calls = fixture.offers->listedOffsets.size();
        bloc->close();
        QTRY_VERIFY(fixture.jobs->script.calls.contains(QStringLiteral("cancelSubscription")));
        fixture.jobs->publish(televisionJob(QStringLiteral("A2")), QStringLiteral("create"));
        QCOMPARE(bloc->state().count, 0);
        // Time is what is tested: the retry that was due no longer comes once the holder is closed.
        QTest::qWait(100);
        QCOMPARE(fixture.offers->listedOffsets.size(), calls);
    }
};

MORVANTIS_GUILESS_TEST(TelevisionBlocTest)
#include "television_bloc_test.moc"
