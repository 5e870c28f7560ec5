#include <QTest>

#include "../account_support/json_printing.h"
#include "bought_device_fixtures.h"
#include "bought_device_repository/entities/bought_device_entity.h"
#include "bought_device_repository/models/bought_device.h"
#include "cash_register_repository/entities/receipt_position_entity.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;
using namespace bought_device_fixtures;
using ExtraValue = std::variant<std::monostate, QString, bool, double>;

Q_DECLARE_METATYPE(ExtraValue)

namespace {

BoughtDevice read(const Json &json)
{
    return BoughtDevice::fromEntity(BoughtDeviceEntity::fromJson(json));
}

Json write(const BoughtDevice &device)
{
    return device.toEntity().toJson();
}

QString failureOf(const Json &json)
{
    try {
        BoughtDeviceEntity::fromJson(json);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class BoughtDeviceRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void purchaseNumberCarriesTheYear_data()
    {
        QTest::addColumn<Json>("number");
        QTest::addColumn<Json>("createdAt");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("number in 2025") << Json(17) << Json("2025-06-01T10:00:00.000Z")
                                        << std::optional<QString>(QStringLiteral("17-25"));
        QTest::newRow("number as text") << Json("17") << Json("2025-06-01T10:00:00Z")
                                        << std::optional<QString>(QStringLiteral("17-25"));
        QTest::newRow("New Year night counts in UTC")
            << Json(3) << Json("2026-01-01T00:30:00+01:00") << std::optional<QString>(QStringLiteral("3-25"));
        QTest::newRow("no number despite a creation time")
            << Json() << Json("2025-06-01T10:00:00Z") << std::optional<QString>();
    }
    void purchaseNumberCarriesTheYear()
    {
        QFETCH(Json, number);
        QFETCH(Json, createdAt);
        QFETCH(std::optional<QString>, expected);
        Json json = boughtDevice();
        json["bought_device_number"] = number;
        json["created_at"] = createdAt;
        const BoughtDevice device = read(json);
        QCOMPARE(device.number, expected);
        const Json written = write(device);
        QVERIFY(!written.contains("bought_device_number") && !written.contains("created_at"));
    }

    void numberWithoutCreationTimeFails()
    {
        Json json = boughtDevice();
        json["bought_device_number"] = 17;
        QVERIFY(failureOf(json).contains(QStringLiteral("created_at")));
        json["created_at"] = "im Juni";
        QVERIFY(failureOf(json).contains(QStringLiteral("created_at")));
    }

    void pricesAreReadLeniently_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<double>("expected");
        QTest::newRow("number") << Json(150.5) << 150.5;
        QTest::newRow("text with point") << Json("150.5") << 150.5;
        QTest::newRow("text with comma") << Json("150,5") << 150.5;
        QTest::newRow("decimal text with trailing zeros") << Json("150.500") << 150.5;
        QTest::newRow("German decimal comma 12,500") << Json("12,500") << 12.5;
        QTest::newRow("German one 1,000") << Json("1,000") << 1.0;
        QTest::newRow("German grouped") << Json("1.234,56") << 1234.56;
        QTest::newRow("whole text") << Json("150") << 150.0;
        QTest::newRow("null") << Json(nullptr) << 0.0;
    }
    void pricesAreReadLeniently()
    {
        QFETCH(Json, value);
        QFETCH(double, expected);
        Json json = boughtDevice();
        json["purchase_price"] = value;
        json["sold_device"] = Json{{"sold_device_id", "s-1"}, {"bought_device_id", "bd-1"}, {"price", value}};
        const BoughtDevice device = read(json);
        QCOMPARE(device.purchasePrice, expected);
        QCOMPARE(device.soldDevice->price, expected);
    }

    // A price that is no number fails the record with its key: read as 0, it would be saved as 0.
    void unreadablePriceFailsNamingTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("purchase price") << QStringLiteral("purchase_price");
        QTest::newRow("projected sale price") << QStringLiteral("projected_sale_price");
        QTest::newRow("sale price") << QStringLiteral("price");
    }
    void unreadablePriceFailsNamingTheKey()
    {
        QFETCH(QString, key);
        Json json = boughtDevice();
        json["sold_device"] = Json{{"sold_device_id", "s-1"}, {"bought_device_id", "bd-1"}, {"price", 80}};
        if (key == u"price"_qs)
            json["sold_device"]["price"] = "zwölf";
        else
            json[key.toStdString()] = "zwölf";
        const QString failure = failureOf(json);
        QVERIFY2(failure.contains(u'"' + key + u'"') && failure.contains(u"zwölf"_qs), qPrintable(failure));
    }

    void projectedSalePriceReadsNumbersAndTexts()
    {
        Json json = boughtDevice();
        json["projected_sale_price"] = "150";
        QCOMPARE(read(json).projectedSalePrice, 150.0);
        json["projected_sale_price"] = "99,5";
        QCOMPARE(read(json).projectedSalePrice, 99.5);
        json["projected_sale_price"] = 99;
        QCOMPARE(read(json).projectedSalePrice, 99.0);
    }

    void absentKeysReadTheirDefaultsAndStayUnwritten()
    {
        const BoughtDevice device = read(boughtDevice());
        QCOMPARE(device.purchasePrice, 0.0);
        QCOMPARE(device.usedDevice, true);
        QCOMPARE(device.isB2b, false);
        QCOMPARE(device.saleNotes, QString());
        QVERIFY(device.deviceImages.isEmpty() && device.checklist.isEmpty());
        QCOMPARE(device.extraFields, std::nullopt);
        QCOMPARE(device.soldDevice, std::nullopt);
        QCOMPARE(device.device.deviceId, QStringLiteral("dev-1"));
        QCOMPARE(device.seller.lastName, QStringLiteral("Berg"));
        QCOMPARE(jsonKeys(write(device)), keyList({"bought_device_id", "seller_customer_number", "id_type", "id_number",
                                                   "device_id", "imei", "additions", "other_defects", "purchase_price",
                                                   "is_b2b", "payment_method", "seller", "device", "device_images",
                                                   "checklist", "projected_sale_price", "sale_notes", "used_device"}));
    }

    void purchaseIsWrittenByItsRules()
    {
        Json json = boughtDevice("");
        json["signature_image"] = "";
        json["bought_device_extra_fields"] = Json::array();
        json["device_images"] = Json::parse(R"([{"bought_device_image_id": "", "bought_device_id": "",
                                                 "image": "bd-1.png", "image_url": "cdn.example/bd-1.png"}])");
        json["checklist"] = Json::parse(R"([{"bought_device_checklist_id": "c1", "bought_device_id": "bd-1",
                                             "criteria": "Display"}])");
        const Json written = write(read(json));
        QVERIFY(!written.contains("bought_device_id"));
        QVERIFY(!written.contains("signature_image"));
        QVERIFY(!written.contains("sold_device"));
        COMPARE_JSON(written["bought_device_extra_fields"], Json::array());
        COMPARE_JSON(written["device_images"], Json::parse(R"([{"image": "bd-1.png"}])"));
        COMPARE_JSON(written["checklist"], Json::parse(R"([{"bought_device_checklist_id": "c1",
            "bought_device_id": "bd-1", "criteria": "Display", "before": 0, "after": 0}])"));
        COMPARE_JSON(written["seller"]["customer_number"], "K-5");
        COMPARE_JSON(written["device"]["device_id"], "dev-1");
    }

    void missingRequiredValuesFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("id") << "bought_device_id";
        QTest::newRow("seller number") << "seller_customer_number";
        QTest::newRow("imei") << "imei";
        QTest::newRow("payment method") << "payment_method";
        QTest::newRow("seller") << "seller";
        QTest::newRow("device") << "device";
    }
    void missingRequiredValuesFail()
    {
        QFETCH(QString, key);
        Json json = boughtDevice();
        json.erase(key.toStdString());
        QVERIFY2(failureOf(json).contains(key), qPrintable(failureOf(json)));
    }

    void saleIsWrittenByItsRules()
    {
        const Json sent = Json::parse(R"({"sold_device_id": "", "bought_device_id": "bd-1", "price": "80",
                                          "receipt_position_id": ""})");
        const SoldDevice sale = SoldDevice::fromEntity(SoldDeviceEntity::fromJson(sent));
        COMPARE_JSON(sale.toEntity().toJson(),
                     Json::parse(R"({"bought_device_id": "bd-1", "buyer_customer_number": null, "price": 80.0})"));

        Json withBuyer = sent;
        withBuyer["sold_device_id"] = "s-1";
        withBuyer["buyer_customer_number"] = "K-9";
        withBuyer["buyer"] = seller();
        withBuyer["receipt_position_id"] = "rp-1";
        const Json written = SoldDevice::fromEntity(SoldDeviceEntity::fromJson(withBuyer)).toEntity().toJson();
        QCOMPARE(jsonKeys(written), keyList({"sold_device_id", "bought_device_id", "buyer_customer_number", "price",
                                             "buyer", "receipt_position_id"}));
        QCOMPARE(sale.copyWith(95).price, 95.0);
        QCOMPARE(sale.copyWith(95).boughtDeviceId, sale.boughtDeviceId);
    }

    // A till sale holds the receipt line that made it, in the line's own wire form, and compares it by
    // value: the line itself could hold this sale again.
    void aSaleNestsItsReceiptLine()
    {
        Json sent = Json::parse(R"({"sold_device_id": "s-1", "bought_device_id": "bd-1",
                                    "buyer_customer_number": null, "price": 129.0, "receipt_position_id": "rp-1"})");
        sent["receipt_position"] = Json::parse(R"({"receipt_position_id": "rp-1", "receipt_number": "R-9",
            "quantity": 1.0, "name": "Smartphone X1", "unit_price": 129.0, "total_price": 129.0, "tax_rate": 19.0,
            "reference": "356938035643809", "reference_domain": "DEVICE", "individual_parts": []})");
        const SoldDevice sale = SoldDevice::fromEntity(SoldDeviceEntity::fromJson(sent));
        QVERIFY(sale.receiptPosition);
        QCOMPARE(sale.receiptPosition->receiptNumber, QStringLiteral("R-9"));
        QCOMPARE(sale.receiptPosition->referenceDomain, ReferenceDomain::device);
        QCOMPARE(QString::fromStdString(sale.toEntity().toJson().dump()), QString::fromStdString(sent.dump()));

        const SoldDevice readAgain = SoldDevice::fromEntity(SoldDeviceEntity::fromJson(sent));
        QVERIFY(readAgain.receiptPosition != sale.receiptPosition);
        QCOMPARE(readAgain, sale);
        SoldDevice otherLine = sale;
        otherLine.receiptPosition = std::make_shared<const ReceiptPosition>(sale.receiptPosition->copyWith({}, 2.0));
        QVERIFY(otherLine != sale);
        otherLine.receiptPosition.reset();
        QVERIFY(otherLine != sale);

        Json unreadable = sent;
        unreadable["receipt_position"].erase("name");
        Json json = boughtDevice();
        json["sold_device"] = unreadable;
        QVERIFY2(failureOf(json).contains(QStringLiteral("\"name\"")), qPrintable(failureOf(json)));
    }

    void copyWithNeverRemovesTheSale()
    {
        Json json = boughtDevice();
        json["sold_device"] = Json{{"sold_device_id", "s-1"}, {"bought_device_id", "bd-1"}, {"price", 80}};
        const BoughtDevice device = read(json);
        QCOMPARE(device.copyWith(), device);
        QCOMPARE(device.copyWith(std::nullopt, std::nullopt, std::nullopt).soldDevice, device.soldDevice);
        const BoughtDevice signedDevice = device.copyWith(std::nullopt, QStringLiteral("sig.png"));
        QCOMPARE(signedDevice.signatureImage, QStringLiteral("sig.png"));
        QCOMPARE(signedDevice.soldDevice, device.soldDevice);
    }

    void extraFieldValueIsReadByCategory_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<Json>("value");
        QTest::addColumn<ExtraValue>("expected");
        QTest::newRow("text null") << 0 << Json(nullptr) << ExtraValue(QString());
        QTest::newRow("multiline number") << 1 << Json(12) << ExtraValue(QStringLiteral("12"));
        QTest::newRow("select text") << 2 << Json("gut") << ExtraValue(QStringLiteral("gut"));
        QTest::newRow("select number") << 2 << Json(3) << ExtraValue();
        QTest::newRow("toggle TRUE") << 3 << Json("TRUE") << ExtraValue(true);
        QTest::newRow("toggle true") << 3 << Json(true) << ExtraValue(true);
        QTest::newRow("toggle 1") << 3 << Json(1) << ExtraValue(true);
        QTest::newRow("toggle ja") << 3 << Json("ja") << ExtraValue(true);
        QTest::newRow("toggle Ja") << 3 << Json("Ja") << ExtraValue(true);
        QTest::newRow("toggle text 1") << 3 << Json("1") << ExtraValue(true);
        QTest::newRow("toggle yes") << 3 << Json("yes") << ExtraValue(false);
        QTest::newRow("toggle nein") << 3 << Json("nein") << ExtraValue(false);
        QTest::newRow("toggle null") << 3 << Json(nullptr) << ExtraValue(false);
        QTest::newRow("money with comma") << 4 << Json("12,5") << ExtraValue(12.5);
        QTest::newRow("money German grouped") << 4 << Json("1.234,56") << ExtraValue(1234.56);
        QTest::newRow("money with point") << 4 << Json("12.5") << ExtraValue(12.5);
        QTest::newRow("money number") << 4 << Json(12) << ExtraValue(12.0);
        QTest::newRow("money unreadable is kept as it came") << 4 << Json("viel") << ExtraValue(u"viel"_qs);
        QTest::newRow("money null") << 4 << Json(nullptr) << ExtraValue();
    }
    void extraFieldValueIsReadByCategory()
    {
        QFETCH(int, category);
        QFETCH(Json, value);
        QFETCH(ExtraValue, expected);
        const Json json{{"extra_field", extraField(category)}, {"value", value}};
        QVERIFY(BoughtDeviceExtraFieldValue::fromJson(json).value == expected);
    }

    void unreadableMoneyIsWrittenBackUnchanged()
    {
        const Json json{{"extra_field", extraField(4)}, {"value", "etwa 20 €"}};
        COMPARE_JSON(BoughtDeviceExtraFieldValue::fromJson(json).toJson()["value"], "etwa 20 €");
    }

    void extraFieldValueIsWrittenAsText_data()
    {
        QTest::addColumn<ExtraValue>("value");
        QTest::addColumn<Json>("written");
        QTest::newRow("whole money amount keeps a decimal") << ExtraValue(12.0) << Json("12.0");
        QTest::newRow("money amount") << ExtraValue(12.5) << Json("12.5");
        QTest::newRow("toggle") << ExtraValue(false) << Json("false");
        QTest::newRow("text") << ExtraValue(QStringLiteral("12,50")) << Json("12,50");
        QTest::newRow("none") << ExtraValue() << Json(nullptr);
    }
    void extraFieldValueIsWrittenAsText()
    {
        QFETCH(ExtraValue, value);
        QFETCH(Json, written);
        BoughtDeviceExtraFieldValue field;
        field.extraField.extraFieldId = QStringLiteral("xf-1");
        field.value = value;
        COMPARE_JSON(field.toJson(), (Json{{"extra_field_id", "xf-1"}, {"value", written}}));
    }

    void extraFieldWithoutDefinitionFails()
    {
        Json json = boughtDevice();
        json["bought_device_extra_fields"] = Json::parse(R"([{"value": "gut"}])");
        QVERIFY(failureOf(json).contains(QStringLiteral("extra_field")));
    }
};

MORVANTIS_GUILESS_TEST(BoughtDeviceRecordTest)
#include "bought_device_record_test.moc"
