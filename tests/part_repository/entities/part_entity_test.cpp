#include <nlohmann/json.hpp>

#include <QTest>

#include "part_repository/entities/part_entity.h"
#include "part_repository/models/part.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

// QCOMPARE cannot take JSON values (its overloads probe conversions the JSON type cannot answer).
#define COMPARE_JSON(actual, expected)                                                                                 \
    QCOMPARE(QString::fromStdString((actual).dump()), QString::fromStdString((expected).dump()))

namespace {

Json partJson()
{
    return Json::parse(R"({
        "part_number": "A-100", "name": "Display", "is_favorite": false, "quality": "Original",
        "price_b2c_gross": 119, "price_b2b_net": 80.5, "service": false, "use_fractions": false,
        "use_serial": true, "available_count": 4, "part_status": 0, "hide_empty": false,
        "sku": "SKU-1", "tax": {"tax_rate": 19, "tax_id": "t1"}
    })");
}

Part readPart(const Json &json)
{
    return Part::fromEntity(PartEntity::fromJson(json));
}

QString failureOf(const Json &json)
{
    try {
        PartEntity::fromJson(json);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class PartEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void absentOptionalKeysTakeTheirDefaults()
    {
        const Part part = readPart(partJson());
        QCOMPARE(part.warnAt, 3);
        QCOMPARE(part.description, QString());
        QCOMPARE(part.storage, QString());
        QVERIFY(part.devices.isEmpty());
        QCOMPARE(part.color, std::nullopt);
        QCOMPARE(part.priceBruttoB2C, 119.0);

        Json withNulls = partJson();
        withNulls["warn_at"] = nullptr;
        withNulls["devices"] = nullptr;
        QCOMPARE(readPart(withNulls).warnAt, 3);
    }

    void missingRequiredKeysFailThePart_data()
    {
        QTest::addColumn<std::string>("key");
        for (const char *key :
             {"part_number", "name", "is_favorite", "quality", "price_b2c_gross", "price_b2b_net", "service",
              "use_fractions", "use_serial", "available_count", "part_status", "hide_empty"})
            QTest::newRow(key) << std::string(key);
    }
    void missingRequiredKeysFailThePart()
    {
        QFETCH(std::string, key);
        Json json = partJson();
        json.erase(key);
        QVERIFY_THROWS_EXCEPTION(std::exception, PartEntity::fromJson(json));
    }

    void statusIsReadFromItsIndex_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0 << QStringLiteral("PartAvailabilityStatus.available");
        QTest::newRow("1") << 1 << QStringLiteral("PartAvailabilityStatus.warning");
        QTest::newRow("2") << 2 << QStringLiteral("PartAvailabilityStatus.notAvailable");
    }
    void statusIsReadFromItsIndex()
    {
        QFETCH(int, index);
        QFETCH(QString, text);
        Json json = partJson();
        json["part_status"] = index;
        QCOMPARE(partAvailabilityStatusText(readPart(json).partStatus), text);
    }

    void anUnknownStatusFailsThePart()
    {
        Json json = partJson();
        json["part_status"] = 3;
        QVERIFY_THROWS_EXCEPTION(std::exception, PartEntity::fromJson(json));
    }

    // Stock belongs to the backend; the SKU is dropped by the model and written null.
    void writingLeavesOutStockAndSendsSkuNull()
    {
        const Json json = readPart(partJson()).toEntity().toJson();
        std::vector<std::string> keys;
        for (const auto &item : json.items())
            keys.push_back(item.key());
        QCOMPARE(keys,
                 (std::vector<std::string>{"devices", "part_number", "name", "description", "is_favorite", "storage",
                                           "quality", "price_b2c_gross", "price_b2b_net", "tax", "warn_at", "service",
                                           "use_fractions", "use_serial", "color", "hide_empty", "sku"}));
        QVERIFY(json["sku"].is_null());

        Json withoutTax = partJson();
        withoutTax.erase("tax");
        QVERIFY(readPart(withoutTax).toEntity().toJson()["tax"].is_null());
    }

    // The rate is the shop's tax record: a whole rate on the wire is held and written as a double.
    void theTaxRateTravelsInItsOwnWireForm()
    {
        const Part part = readPart(partJson());
        QCOMPARE(part.tax, std::optional(Tax{19.0, QStringLiteral("t1")}));
        const Json written = part.toEntity().toJson();
        COMPARE_JSON(written["tax"], Json::parse(R"({"tax_rate": 19.0, "tax_id": "t1"})"));
        // Stock is never written; with the backend's count and verdict added the part reads back equal.
        Json stored = written;
        stored["available_count"] = 4;
        stored["part_status"] = 0;
        QCOMPARE(readPart(stored), part);

        Part withNewRate = part;
        withNewRate.tax = Tax{16.0, QString()};
        COMPARE_JSON(withNewRate.toEntity().toJson()["tax"], Json::parse(R"({"tax_rate": 16.0})"));
    }

    void anUnreadableTaxRateFailsThePart_data()
    {
        QTest::addColumn<Json>("tax");
        QTest::addColumn<QString>("named");
        QTest::newRow("rate missing") << Json::parse(R"({"tax_id": "t1"})") << QStringLiteral("tax_rate");
        QTest::newRow("rate as text") << Json::parse(R"({"tax_rate": "19", "tax_id": "t1"})")
                                      << QStringLiteral("tax_rate");
        QTest::newRow("id missing") << Json::parse(R"({"tax_rate": 19})") << QStringLiteral("tax_id");
        QTest::newRow("not an object") << Json(19) << QStringLiteral("tax");
    }
    void anUnreadableTaxRateFailsThePart()
    {
        QFETCH(Json, tax);
        QFETCH(QString, named);
        Json json = partJson();
        json["tax"] = tax;
        const QString failure = failureOf(json);
        QVERIFY2(failure.contains(u'"' + named + u'"'), qPrintable(failure));
    }

    void partsDifferingInStockAreNotEqual()
    {
        const Part part = readPart(partJson());
        Part other = part;
        other.availableCount = 5;
        QVERIFY(part != other);
    }

    void copyWithChangesNumberFavoriteAndHiddenOnly()
    {
        const Part part = readPart(partJson());
        const Part copy = part.copyWith({}, true);
        QVERIFY(copy.favorite);
        QCOMPARE(copy.partNumber, part.partNumber);
        QCOMPARE(copy.copyWith({}, false), part);
        QCOMPARE(part.copyWith(QStringLiteral("B-1"), {}, true).partNumber, QStringLiteral("B-1"));
        QCOMPARE(part.toString(), QStringLiteral("A-100   Display"));
    }
};

MORVANTIS_GUILESS_TEST(PartEntityTest)
#include "part_entity_test.moc"
