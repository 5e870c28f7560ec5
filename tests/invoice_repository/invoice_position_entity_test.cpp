#include <QTest>

#include "core/json/wire.h"
#include "invoice_repository/entities/invoice_position_entity.h"
#include "invoice_repository/models/invoice_position.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;
using Json = nlohmann::ordered_json;

namespace {

Json partJson()
{
    return Json::parse(R"({"devices": [], "part_number": "DIS-APP-IPHONE12", "name": "Display", "is_favorite": false,
        "quality": "Premium", "price_b2c_gross": 119.0, "price_b2b_net": 100.0, "service": false,
        "use_fractions": false, "use_serial": true, "available_count": 3, "part_status": 0, "hide_empty": false})");
}

Json lineJson()
{
    Json json = Json::parse(R"({"name": "Display", "description": "Original", "part_number": "DIS-APP-IPHONE12",
        "count": 2, "price_b2b_net": 100.5, "price_b2c_gross": 119.6, "tax": {"tax_rate": 19, "tax_id": "t19"},
        "invoice_position_index": 10})");
    Json piece = Json::object();
    piece["individual_part_id"] = "ip-1";
    piece["short"] = "X7";
    piece["part"] = partJson();
    json["position_parts"] = Json::array({Json{{"individual_part", piece}}});
    return json;
}

} // namespace

class InvoicePositionEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsALineWithItsWrappedPieces()
    {
        const InvoicePosition line = InvoicePosition::fromEntity(InvoicePositionEntity::fromJson(lineJson()));
        QCOMPARE(line.name, std::optional(u"Display"_s));
        QCOMPARE(line.count, 2.0);
        QCOMPARE(line.priceB2bNet, 100.5);
        QCOMPARE(line.priceB2cGross, 119.6);
        QCOMPARE(line.tax, std::optional(Tax{19.0, u"t19"_s}));
        QCOMPARE(line.invoicePositionIndex, 10);
        QCOMPARE(line.positionParts.size(), 1);
        QCOMPARE(line.positionParts[0].individualPartId, u"ip-1"_s);
        QCOMPARE(line.positionParts[0].part.partNumber, u"DIS-APP-IPHONE12"_s);
    }

    void writesTheNineKeysInOrderWithBarePieces()
    {
        const InvoicePositionEntity entity = InvoicePositionEntity::fromJson(lineJson());
        const Json written = InvoicePosition::fromEntity(entity).toEntity().toJson();
        std::vector<std::string> keys;
        for (const auto &item : written.items())
            keys.push_back(item.key());
        QCOMPARE(keys,
                 (std::vector<std::string>{"name", "description", "part_number", "count", "price_b2b_net",
                                           "price_b2c_gross", "tax", "invoice_position_index", "position_parts"}));
        QCOMPARE(written["tax"].dump(), std::string(R"({"tax_rate":19.0,"tax_id":"t19"})"));
        QVERIFY(!written["position_parts"][0].contains("individual_part"));
        QCOMPARE(written["position_parts"][0]["individual_part_id"].get<std::string>(), std::string("ip-1"));
    }

    void absentOptionalsReadAsNone()
    {
        const Json json = Json::parse(R"({"name": null, "count": 1, "price_b2b_net": 5, "price_b2c_gross": 5.95,
            "tax": null, "position_parts": null, "invoice_position_index": 20})");
        const InvoicePositionEntity entity = InvoicePositionEntity::fromJson(json);
        QVERIFY(!entity.name && !entity.description && !entity.partNumber && !entity.tax);
        QVERIFY(entity.positionParts.isEmpty());
        const Json written = entity.toJson();
        QVERIFY(written["tax"].is_null());
        QCOMPARE(written["position_parts"].dump(), std::string("[]"));
    }

    void missingRequiredNumbersFailNamingTheKey_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("count") << u"count"_s;
        QTest::newRow("net price") << u"price_b2b_net"_s;
        QTest::newRow("gross price") << u"price_b2c_gross"_s;
        QTest::newRow("index") << u"invoice_position_index"_s;
    }
    void missingRequiredNumbersFailNamingTheKey()
    {
        QFETCH(QString, key);
        Json json = lineJson();
        json.erase(key.toStdString());
        try {
            InvoicePositionEntity::fromJson(json);
            QFAIL("an incomplete line was read");
        } catch (const wire::ReadError &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(key), error.what());
        }
    }
};

MORVANTIS_GUILESS_TEST(InvoicePositionEntityTest)
#include "invoice_position_entity_test.moc"
