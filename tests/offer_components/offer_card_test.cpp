#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "offer_components/offer_card.h"
#include "offer_components/offer_painting.h"
#include "support/solid_png.h"
#include "support/test_main.h"

namespace {

Offer offer(bool enabled = true, QString line = QStringLiteral("Displaytausch"),
            std::optional<QString> pictureUrl = std::nullopt)
{
    OfferData data;
    data.line1 = line;
    data.line2 = line.isEmpty() ? QString() : QStringLiteral("-20 %");
    data.color1 = 0xff1565c0;
    data.color2 = 0xffc62828;
    data.textColor = 0xffffffff;
    data.enabled = enabled;
    data.backgroundImageUrl = pictureUrl;
    return Offer(data);
}

// What the widget paints, on a transparent ground so that its own opacity shows.
QImage rendered(QWidget &widget, QSize size = QSize(400, 200))
{
    widget.resize(size);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::RenderFlags());
    return image;
}

struct Downloads {
    QStringList urls;
    QByteArray answer;
};

QCoro::Task<QByteArray> answer(std::shared_ptr<Downloads> downloads, QString url)
{
    downloads->urls.append(url);
    co_return downloads->answer;
}

BinaryDownloader downloaderFor(std::shared_ptr<Downloads> downloads)
{
    return [downloads](QString url) {
        return answer(downloads, url);
    };
}

bool near(QColor actual, QColor expected, int tolerance)
{
    return std::abs(actual.red() - expected.red()) <= tolerance &&
           std::abs(actual.green() - expected.green()) <= tolerance &&
           std::abs(actual.blue() - expected.blue()) <= tolerance;
}

} // namespace

class OfferCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textScaleFollowsTheCardsPerRow_data()
    {
        QTest::addColumn<double>("screenWidth");
        QTest::addColumn<int>("cardsPerRow");
        QTest::addColumn<double>("outer");
        QTest::addColumn<double>("middle");
        QTest::newRow("one card") << 1000.0 << 1 << 2.5 << 6.25;
        QTest::newRow("two cards halve it") << 1000.0 << 2 << 1.25 << 3.125;
        QTest::newRow("no count counts as one") << 1000.0 << 0 << 2.5 << 6.25;
        QTest::newRow("television width") << 1920.0 << 1 << 4.8 << 12.0;
    }
    void textScaleFollowsTheCardsPerRow()
    {
        QFETCH(double, screenWidth);
        QFETCH(int, cardsPerRow);
        QFETCH(double, outer);
        QFETCH(double, middle);
        QCOMPARE(offerTextScale(screenWidth, cardsPerRow, false), outer);
        QCOMPARE(offerTextScale(screenWidth, cardsPerRow, true), middle);
    }

    void twoCardsPerRowHalveTheTextsOnScreen()
    {
        QWidget window;
        window.resize(1200, 700);
        auto *single = new OfferCard(offer(), 1, std::nullopt, {}, &window);
        auto *half = new OfferCard(offer(), 2, std::nullopt, {}, &window);
        QCOMPARE(single->textScale(false), 1200 / 16.0 * 0.04);
        QCOMPARE(half->textScale(false) * 2, single->textScale(false));
        QCOMPARE(half->textScale(true) * 2, single->textScale(true));
    }

    void aDisabledTileIsHalfTransparentButNotOnTheTelevision()
    {
        OfferCard enabled(offer(true));
        OfferCard disabled(offer(false));
        FullScreenOfferCard television(
            offer(false, {}, QStringLiteral("https://files.example/bg.png")),
            downloaderFor(std::make_shared<Downloads>(Downloads{{}, solidPng(Qt::green, {64, 48})})));
        QCOMPARE(qAlpha(rendered(enabled).pixel(200, 100)), 255);
        // Half transparent as a whole: text over the background shines no more than the background.
        const QImage half = rendered(disabled);
        int most = 0;
        for (int y = 0; y < half.height(); ++y) {
            for (int x = 0; x < half.width(); ++x)
                most = std::max(most, qAlpha(half.pixel(x, y)));
        }
        QVERIFY(std::abs(qAlpha(half.pixel(200, 100)) - 128) <= 1);
        QVERIFY(std::abs(most - 128) <= 1);
        QTRY_COMPARE(qAlpha(rendered(television).pixel(200, 100)), 255);
    }

    void withoutAPictureTheGradientRunsFromBottomLeftToTopRight()
    {
        OfferCard card(offer(true, {}));
        const QImage image = rendered(card);
        QVERIFY(!card.usesPicture());
        // The noise texture lies over the gradient at 10 %, so colours are close, not exact.
        QVERIFY(near(image.pixelColor(6, 194), offerColor(0xff1565c0), 30));
        QVERIFY(near(image.pixelColor(394, 6), offerColor(0xffc62828), 30));
    }

    void thePictureIsDarkenedOnlyUnderText_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("darkened");
        QTest::newRow("with text") << QStringLiteral("Akku-Aktion") << true;
        QTest::newRow("all lines empty") << QString() << false;
    }
    void thePictureIsDarkenedOnlyUnderText()
    {
        QFETCH(QString, line);
        QFETCH(bool, darkened);
        auto downloads = std::make_shared<Downloads>(Downloads{{}, solidPng(QColor(200, 200, 200), {64, 48})});
        const QString url = QStringLiteral("https://files.example/%1.png").arg(darkened ? u"dark"_qs : u"light"_qs);
        OfferCard card(offer(true, line, url), 1, std::nullopt, downloaderFor(downloads));
        QTRY_VERIFY(!card.picture().isNull());
        QCOMPARE(card.isDarkened(), darkened);
        const QColor corner = rendered(card).pixelColor(6, 6);
        QVERIFY2(near(corner, darkened ? QColor(140, 140, 140) : QColor(200, 200, 200), 3), qPrintable(corner.name()));
        QCOMPARE(downloads->urls, QStringList{url});
    }

    void aPreviewPictureReplacesTheOffersPicture()
    {
        auto downloads = std::make_shared<Downloads>(Downloads{{}, solidPng(Qt::red, {64, 48})});
        OfferCard card(offer(true, {}, QStringLiteral("https://files.example/old.png")), 1,
                       solidPng(Qt::blue, {64, 48}), downloaderFor(downloads));
        QVERIFY(near(rendered(card).pixelColor(200, 100), Qt::blue, 2));
        QVERIFY(downloads->urls.isEmpty());
    }

    void theTelevisionShowsTheGradientOfTheDisplayThrough()
    {
        FullScreenOfferCard television(offer(true, {}));
        const QImage image = rendered(television, QSize(640, 360));
        // Only the noise at 10 % is drawn; the display's own gradient lies beneath.
        QVERIFY(qAlpha(image.pixel(320, 180)) <= 30);
    }
};

MORVANTIS_TEST(OfferCardTest)
#include "offer_card_test.moc"
