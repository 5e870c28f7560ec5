// The television display over a holder with in-memory repositories: the counter's colour and
// visibility follow the offer in front, the celebration restarts for every new job and reports its
// end, and every way out leaves the display.

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/flush_bar.h"
#include "features/television/blocs/television_bloc.h"
#include "features/television/screens/celebration_overlay.h"
#include "features/television/screens/flip_counter.h"
#include "features/television/screens/television_screen.h"
#include "offer_components/offer_carousel.h"
#include "support/fakes/fake_job_repository.h"
#include "support/fakes/scripted_offer_repository.h"
#include "support/test_main.h"

using namespace television;

using namespace std::chrono_literals;

namespace {

Offer screenOffer(const QString &id, quint32 textColor, bool hideCount = false)
{
    OfferData data;
    data.offerId = id;
    data.line1 = QStringLiteral("Angebot ") + id;
    data.color1 = 0xff1565c0;
    data.color2 = 0xff8e24aa;
    data.textColor = textColor;
    data.disableJobCount = hideCount;
    data.enabled = true;
    return Offer(data);
}

Shop screenShop(int jobOffset)
{
    Shop shop;
    ShopDetails details;
    details.jobOffset = jobOffset;
    shop.shopDetails = details;
    return shop;
}

struct TelevisionScreenFixture {
    std::shared_ptr<FakeJobRepository> jobs = std::make_shared<FakeJobRepository>();
    std::shared_ptr<ScriptedOfferRepository> offers = std::make_shared<ScriptedOfferRepository>();
    TelevisionBloc bloc;
    TelevisionScreen screen;

    explicit TelevisionScreenFixture(QList<Offer> shown, TelevisionTimings timings = {.carouselInterval = 1h,
                                                                                      .carouselTransition = 1ms,
                                                                                      .celebration = 300ms,
                                                                                      .counterRoll = 20ms})
        : bloc(jobs, offers, screenShop(0))
        , screen(bloc, timings)
    {
        offers->offers = std::move(shown);
        screen.resize(1280, 720);
        screen.show();
        bloc.add(TelevisionLoadOffers{});
        bloc.add(TelevisionSubscribeJobs{});
    }
};

} // namespace

class TelevisionScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void counterFollowsTheOfferInFront()
    {
        TelevisionScreenFixture fixture({screenOffer(QStringLiteral("1"), 0xffffeb3b),
                                         screenOffer(QStringLiteral("2"), 0xff000000, true),
                                         screenOffer(QStringLiteral("3"), 0xff00e676)});
        TelevisionScreen &screen = fixture.screen;
        QTRY_COMPARE(screen.carousel()->pageCount(), 3);
        // Before the carousel first moves no offer is in front: white, whatever the first page says.
        QVERIFY(!screen.currentOffer());
        QCOMPARE(screen.counterColor(), QColor(Qt::white));
        QVERIFY(screen.counterColumn()->isVisible());

        screen.carousel()->advance();
        QTRY_COMPARE(screen.currentOffer()->offerId, QStringLiteral("2"));
        QVERIFY(!screen.counterColumn()->isVisible());

        screen.carousel()->advance();
        QTRY_COMPARE(screen.currentOffer()->offerId, QStringLiteral("3"));
        QVERIFY(screen.counterColumn()->isVisible());
        QCOMPARE(screen.counterColor(), QColor(0xff00e676));
        QCOMPARE(screen.counter()->color(), QColor(0xff00e676));

        // Offers loaded again (after a lost connection) start over without an offer in front.
        fixture.offers->offers.removeFirst();
        fixture.bloc.add(TelevisionLoadOffers{});
        QTRY_COMPARE(screen.carousel()->pageCount(), 2);
        QVERIFY(!screen.currentOffer());
        QCOMPARE(screen.counter()->color(), QColor(Qt::white));
    }

    void withoutOffersCounterAndBackArrowStay()
    {
        TelevisionScreenFixture fixture({});
        QTRY_COMPARE(fixture.offers->listedOffsets.size(), 1);
        QCOMPARE(fixture.screen.carousel()->pageCount(), 0);
        QVERIFY(fixture.screen.counterColumn()->isVisible());
        QVERIFY(fixture.screen.findChild<QToolButton *>(QStringLiteral("backButton"))->isVisible());
    }

    // Two jobs in quick succession: the celebration starts again on the second, the counter rolls
    // on to the new value, and the holder hears of the end once.
    void everyNewJobRestartsTheCelebration()
    {
        TelevisionScreenFixture fixture({});
        TelevisionScreen &screen = fixture.screen;
        QCOMPARE(screen.counterOpacity(), 0.7);
        Job job;
        job.jobNumber = QStringLiteral("A1");
        fixture.jobs->publish(job, QStringLiteral("create"));
        QVERIFY(screen.isCelebrating());
        QVERIFY(screen.celebration()->isVisible());
        QCOMPARE(screen.counterOpacity(), 1.0);
        QTRY_VERIFY(screen.celebration()->progress() > 0.3);
        fixture.jobs->publish(job, QStringLiteral("create"));
        QVERIFY(screen.celebration()->progress() < 0.3);
        QCOMPARE(screen.counter()->value(), 2);
        QTRY_COMPARE(screen.counter()->shownValue(), 2);

        QTRY_COMPARE(fixture.bloc.state().status, TelevisionStatus::loaded);
        QVERIFY(!screen.celebration()->isVisible());
        QCOMPARE(screen.counterOpacity(), 0.7);
        QCOMPARE(fixture.bloc.state().count, 2);
    }

    void everyWayOutLeaves_data()
    {
        QTest::addColumn<QString>("way");
        QTest::newRow("back arrow") << QStringLiteral("back");
        QTest::newRow("Escape") << QStringLiteral("escape");
        QTest::newRow("closing the window") << QStringLiteral("close");
    }

    void everyWayOutLeaves()
    {
        QFETCH(QString, way);
        auto jobs = std::make_shared<FakeJobRepository>();
        auto offers = std::make_shared<ScriptedOfferRepository>();
        TelevisionBloc bloc(jobs, offers, screenShop(0));
        QWidget window;
        auto *screen = new TelevisionScreen(bloc, {}, {}, &window);
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy left(screen, &TelevisionScreen::leaveRequested);
        if (way == QLatin1String("back")) {
            QTest::mouseClick(screen->findChild<QToolButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        } else if (way == QLatin1String("escape")) {
            QTest::keyClick(screen, Qt::Key_Escape);
        } else {
            // The display takes the close as its way out; the program goes on.
            QVERIFY(!window.close());
            QVERIFY(window.isVisible());
        }
        QCOMPARE(left.count(), 1);
        QTest::keyClick(screen, Qt::Key_Escape);
        QCOMPARE(left.count(), 1);
    }

    // A notice the staff's last save left over the window never floats over the customers' display.
    void staffNoticesGoWhenTheDisplayOpens()
    {
        auto jobs = std::make_shared<FakeJobRepository>();
        auto offers = std::make_shared<ScriptedOfferRepository>();
        TelevisionBloc bloc(jobs, offers, screenShop(0));
        QWidget window;
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto *notice = new FlushBar(&window, QStringLiteral("das Angebot wurde erfolgreich gespeichert"),
                                    QStringLiteral("Gespeichert"), false);
        notice->show();
        QPointer<FlushBar> watched(notice);
        auto *screen = new TelevisionScreen(bloc, {}, {}, &window);
        screen->show();
        QTRY_VERIFY_WITH_TIMEOUT(watched.isNull(), 2000); // well before the notice would go by itself
    }
};

MORVANTIS_TEST(TelevisionScreenTest)
#include "television_screen_test.moc"
