#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include "offer_components/offer_carousel.h"
#include "support/test_main.h"

using namespace std::chrono_literals;

namespace {

QList<Offer> carouselOffers(int count)
{
    QList<Offer> offers;
    for (int index = 0; index < count; ++index) {
        OfferData data;
        data.offerId = QString::number(index);
        data.line1 = QStringLiteral("Angebot %1").arg(index);
        data.enabled = true;
        offers.append(Offer(data));
    }
    return offers;
}

OfferPageBuilder labelPages()
{
    return [](const Offer &offer, QWidget *parent) {
        auto *label = new QLabel(offer.line1, parent);
        label->setObjectName(QStringLiteral("page") + offer.offerId + QStringLiteral("Label"));
        return label;
    };
}

} // namespace

class OfferCarouselTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emptyListGivesNoPagesAndNeverMoves()
    {
        OfferCarousel carousel({.interval = 5ms, .transition = 1ms}, labelPages());
        QSignalSpy changed(&carousel, &OfferCarousel::pageChanged);
        carousel.setOffers({});
        carousel.advance();
        // Time is what is tested: several intervals pass without a page change.
        QTest::qWait(40);
        QCOMPARE(carousel.pageCount(), 0);
        QCOMPARE(carousel.currentIndex(), -1);
        QVERIFY(!carousel.currentOffer());
        QCOMPARE(changed.count(), 0);
    }

    void singleOfferStaysWithoutAnnouncingAChange()
    {
        OfferCarousel carousel({.interval = 5ms, .transition = 1ms}, labelPages());
        QSignalSpy changed(&carousel, &OfferCarousel::pageChanged);
        carousel.setOffers(carouselOffers(1));
        // Time is what is tested: several intervals pass without a page change.
        QTest::qWait(40);
        QCOMPARE(carousel.currentIndex(), 0);
        QCOMPARE(changed.count(), 0);
    }

    // Past the last page the row starts again at the first, and each arrival is announced once.
    void advancesEndlesslyInListOrder()
    {
        OfferCarousel carousel({.interval = 10ms, .transition = 5ms}, labelPages());
        carousel.resize(400, 200);
        QSignalSpy changed(&carousel, &OfferCarousel::pageChanged);
        carousel.setOffers(carouselOffers(3));
        QCOMPARE(carousel.currentIndex(), 0);
        // The carousel keeps turning while the test looks: at least four arrivals, of which the first four count.
        QTRY_VERIFY(changed.count() >= 4);
        QList<int> order;
        for (const QList<QVariant> &arguments : std::as_const(changed)) {
            order.append(arguments.at(0).toInt());
            QCOMPARE(arguments.at(1).value<Offer>().offerId, QString::number(arguments.at(0).toInt()));
        }
        QCOMPARE(order.mid(0, 4), (QList<int>{1, 2, 0, 1}));
    }

    void frontPageGeometry_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<double>("enlarge");
        QTest::addColumn<QRect>("front");
        QTest::addColumn<QRect>("next");
        // The television: every page fills the whole window, the next one waits outside.
        QTest::newRow("full window") << 1.0 << 0.0 << 0.0 << QRect(0, 0, 800, 300) << QRect(800, 0, 800, 300);
        // The signature station: 80 % wide pages of 40:17, the side pages shrunk by a fifth.
        QTest::newRow("station") << 0.8 << 40.0 / 17.0 << 0.2 << QRect(80, 14, 640, 272) << QRect(784, 41, 512, 218);
    }

    void frontPageGeometry()
    {
        QFETCH(double, fraction);
        QFETCH(double, ratio);
        QFETCH(double, enlarge);
        QFETCH(QRect, front);
        QFETCH(QRect, next);
        OfferCarousel carousel({.viewportFraction = fraction,
                                .aspectRatio = ratio,
                                .interval = 1h,
                                .transition = 1ms,
                                .enlargeCenterPage = enlarge},
                               labelPages());
        carousel.resize(800, 300);
        carousel.setOffers(carouselOffers(4));
        QCOMPARE(carousel.page(0)->geometry(), front);
        QCOMPARE(carousel.page(1)->geometry(), next);
        QVERIFY(!carousel.page(2)->isVisibleTo(&carousel));
        // The last page is the left neighbour of the first: the row has no end.
        QCOMPARE(carousel.page(3)->geometry(), next.translated(-2 * front.width(), 0));
    }

    void newListStartsAgainAtTheFirstPage()
    {
        OfferCarousel carousel({.interval = 1h, .transition = 1ms}, labelPages());
        QSignalSpy changed(&carousel, &OfferCarousel::pageChanged);
        carousel.setOffers(carouselOffers(3));
        carousel.advance();
        QTRY_COMPARE(carousel.currentIndex(), 1);
        carousel.setOffers(carouselOffers(2));
        QCOMPARE(carousel.currentIndex(), 0);
        QCOMPARE(carousel.pageCount(), 2);
        QCOMPARE(carousel.findChildren<QLabel *>().size(), 2);
        // The same list again keeps the position.
        carousel.advance();
        QTRY_COMPARE(carousel.currentIndex(), 1);
        carousel.setOffers(carouselOffers(2));
        QCOMPARE(carousel.currentIndex(), 1);
    }
};

MORVANTIS_TEST(OfferCarouselTest)
#include "offer_carousel_test.moc"
