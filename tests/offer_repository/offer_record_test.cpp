#include <QTest>

#include "../account_support/json_printing.h"
#include "offer_repository/entities/offer_entity.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

namespace {

Json offerJson()
{
    return Json::parse(R"({"line_1": "Displaytausch", "line_2": "ab 89 €", "line_3": "nur im März",
                           "color_1": "#FF0000", "color_2": "#800000FF", "text_color": "#ffffff",
                           "enabled": true, "background_image": "offer-1.png",
                           "background_image_url": "cdn.example/offer-1.png", "offer_id": "o-1"})");
}

Offer read(const Json &json)
{
    return Offer::fromEntity(OfferEntity::fromJson(json));
}

} // namespace

class OfferRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void offerIsReadAndWrittenBack()
    {
        const Offer offer = read(offerJson());
        QCOMPARE(offer.color1, 0xffff0000u);
        QCOMPARE(offer.color2, 0x800000ffu);
        QCOMPARE(offer.disableJobCount, false);
        QCOMPARE(offer.backgroundImageUrl, QStringLiteral("cdn.example/offer-1.png"));
        const Json json = offer.toEntity().toJson();
        COMPARE_JSON(json, Json::parse(R"({"line_1": "Displaytausch", "line_2": "ab 89 €", "line_3": "nur im März",
            "color_1": "#ffff0000", "color_2": "#800000ff", "text_color": "#ffffffff", "disable_job_count": false,
            "enabled": true, "background_image": "offer-1.png", "offer_id": "o-1"})"));
    }

    void newOfferWithoutPictureIsWrittenWithoutIdAndWithNullPicture()
    {
        Offer offer = read(offerJson());
        offer.offerId.clear();
        offer.backgroundImage.reset();
        const Json json = offer.toEntity().toJson();
        QVERIFY(!json.contains("offer_id"));
        COMPARE_JSON(json["background_image"], nullptr);
    }

    void unreadableOfferFails_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<Json>("value");
        QTest::newRow("line missing") << "line_2" << Json();
        QTest::newRow("colour without hash") << "color_1" << Json("FF0000");
        QTest::newRow("colour of five digits") << "text_color" << Json("#fffff");
        QTest::newRow("enabled missing") << "enabled" << Json();
        QTest::newRow("id missing") << "offer_id" << Json();
    }
    void unreadableOfferFails()
    {
        QFETCH(QString, key);
        QFETCH(Json, value);
        Json json = offerJson();
        if (value.is_null())
            json.erase(key.toStdString());
        else
            json[key.toStdString()] = value;
        try {
            OfferEntity::fromJson(json);
            QFAIL("the offer was read");
        } catch (const std::exception &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(key), error.what());
        }
    }

    void copyWithSetsOnlyThePicture()
    {
        const Offer offer = read(offerJson());
        QCOMPARE(offer.copyWith(), offer);
        Offer expected = offer;
        expected.backgroundImage = QStringLiteral("offer-2.png");
        QCOMPARE(offer.copyWith(QStringLiteral("offer-2.png")), expected);
    }
};

MORVANTIS_GUILESS_TEST(OfferRecordTest)
#include "offer_record_test.moc"
