#include <nlohmann/json.hpp>

#include <QTest>

#include "cash_register_repository/entities/receipt_position_entity.h"
#include "cash_register_repository/models/receipt_position.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

// QCOMPARE cannot take JSON values (its overloads probe conversions the JSON type cannot answer).
#define COMPARE_LINE_JSON(actual, expected)                                                                            \
    QCOMPARE(QString::fromStdString((actual).dump()), QString::fromStdString((expected).dump()))

namespace {

Json lineJson()
{
    return Json::parse(R"({"receipt_position_id": "rp-1", "receipt_number": "R-9", "quantity": 2,
        "name": "Panzerglas", "unit_price": 9.5, "total_price": 19, "tax_rate": 19})");
}

ReceiptPosition readLine(const Json &json)
{
    return ReceiptPosition::fromEntity(ReceiptPositionEntity::fromJson(json));
}

QString failureOf(const Json &json)
{
    try {
        ReceiptPositionEntity::fromJson(json);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

Json saleJson()
{
    return Json::parse(R"({"sold_device_id": "s-1", "bought_device_id": "bd-1", "buyer_customer_number": "K-9",
        "price": 129.0, "buyer": {"customer_number": "K-9", "first_name": "Jonas", "last_name": "Vogt",
        "company": "", "category": "Kunde", "version": 2}})");
}

} // namespace

class ReceiptPositionEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aMinimalLineReads()
    {
        const ReceiptPosition line = readLine(lineJson());
        QCOMPARE(line.quantity, 2.0);
        QCOMPARE(line.totalPrice, 19.0);
        QCOMPARE(line.reference, std::nullopt);
        QCOMPARE(line.referenceDomain, std::nullopt);
        QVERIFY(line.individualParts.isEmpty());
        COMPARE_LINE_JSON(line.toEntity().toJson()["individual_parts"], Json::array());
    }

    void referenceDomainsAreMatchedExactly_data()
    {
        QTest::addColumn<Json>("domain");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<std::optional<ReferenceDomain>>("expected");
        QTest::newRow("JOB") << Json("JOB") << true << std::optional(ReferenceDomain::job);
        QTest::newRow("DOWN_PAYMENT") << Json("DOWN_PAYMENT") << true << std::optional(ReferenceDomain::downPayment);
        QTest::newRow("null") << Json() << true << std::optional<ReferenceDomain>();
        QTest::newRow("lower case job") << Json("job") << false << std::optional<ReferenceDomain>();
        QTest::newRow("unknown") << Json("VOUCHER") << false << std::optional<ReferenceDomain>();
    }
    void referenceDomainsAreMatchedExactly()
    {
        QFETCH(Json, domain);
        QFETCH(bool, readable);
        QFETCH(std::optional<ReferenceDomain>, expected);
        Json json = lineJson();
        json["reference_domain"] = domain;
        if (!readable) {
            QVERIFY_THROWS_EXCEPTION(std::exception, ReceiptPositionEntity::fromJson(json));
            return;
        }
        QCOMPARE(readLine(json).referenceDomain, expected);
    }

    // The domain only says what the reference names, so it never travels alone.
    void theDomainIsWrittenOnlyWithAReference()
    {
        ReceiptPosition line = readLine(lineJson());
        line.reference = QStringLiteral("4711");
        line.referenceDomain = ReferenceDomain::part;
        Json json = line.toEntity().toJson();
        COMPARE_LINE_JSON(json["reference"], Json("4711"));
        COMPARE_LINE_JSON(json["reference_domain"], Json("PART"));

        line.referenceDomain.reset();
        QVERIFY(line.toEntity().toJson()["reference_domain"].is_null());

        line.reference.reset();
        line.referenceDomain = ReferenceDomain::part;
        json = line.toEntity().toJson();
        QVERIFY(!json.contains("reference"));
        QVERIFY(!json.contains("reference_domain"));
    }

    void aNewLineIsWrittenWithoutIds()
    {
        ReceiptPosition line = readLine(lineJson());
        line.receiptPositionId.clear();
        line.receiptNumber.clear();
        const Json json = line.toEntity().toJson();
        QVERIFY(!json.contains("receipt_position_id"));
        QVERIFY(!json.contains("receipt_number"));
        QCOMPARE(json.begin().key(), std::string("quantity"));
    }

    void theSoldDeviceGoesOutAtTheLinesUnitPrice()
    {
        Json json = lineJson();
        json["sold_device"] = Json::parse(R"({"sold_device_id": "", "bought_device_id": "bd-1", "price": 150})");
        ReceiptPosition line = readLine(json);
        line.unitPrice = 129.0;
        const Json written = line.toEntity().toJson();
        COMPARE_LINE_JSON(written["sold_device"]["price"], Json(129.0));
        COMPARE_LINE_JSON(written["sold_device"]["bought_device_id"], Json("bd-1"));
        QCOMPARE(line.soldDevice->price, 150.0); // the held sale is unchanged
    }

    void aLineWithASaleRoundTrips()
    {
        Json json = lineJson();
        json["unit_price"] = 129.0;
        json["sold_device"] = saleJson();
        const ReceiptPosition line = readLine(json);
        QVERIFY(line.soldDevice);
        QCOMPARE(line.soldDevice->boughtDeviceId, QStringLiteral("bd-1"));
        QVERIFY(line.soldDevice->buyer);
        QCOMPARE(line.soldDevice->buyer->lastName, QStringLiteral("Vogt"));

        const Json written = line.toEntity().toJson();
        std::vector<std::string> keys;
        for (const auto &item : written["sold_device"].items())
            keys.push_back(item.key());
        QCOMPARE(keys, (std::vector<std::string>{"sold_device_id", "bought_device_id", "buyer_customer_number", "price",
                                                 "buyer"}));
        COMPARE_LINE_JSON(written["sold_device"]["buyer"], line.soldDevice->buyer->toEntity().toJson());
        QCOMPARE(readLine(written), line);

        // A till sale that is not stored yet goes out without its id.
        ReceiptPosition newSale = line;
        newSale.soldDevice->soldDeviceId.clear();
        QVERIFY(!newSale.toEntity().toJson()["sold_device"].contains("sold_device_id"));
        QVERIFY(newSale != line);
    }

    void anUnreadableSaleFailsTheLineNamingItsKey_data()
    {
        QTest::addColumn<Json>("sale");
        QTest::addColumn<QString>("named");
        Json withoutDevice = saleJson();
        withoutDevice.erase("bought_device_id");
        QTest::newRow("bought device id missing") << withoutDevice << QStringLiteral("bought_device_id");
        Json badBuyer = saleJson();
        badBuyer["buyer"]["last_name"] = 7;
        QTest::newRow("buyer unreadable") << badBuyer << QStringLiteral("last_name");
        Json badLine = saleJson();
        badLine["receipt_position"] = Json::parse(R"({"receipt_position_id": "rp-2"})");
        QTest::newRow("its receipt line unreadable") << badLine << QStringLiteral("receipt_number");
        QTest::newRow("not an object") << Json("s-1") << QStringLiteral("sold_device");
    }
    void anUnreadableSaleFailsTheLineNamingItsKey()
    {
        QFETCH(Json, sale);
        QFETCH(QString, named);
        Json json = lineJson();
        json["sold_device"] = sale;
        const QString failure = failureOf(json);
        QVERIFY2(failure.contains(u'"' + named + u'"'), qPrintable(failure));
    }

    void aLineWithACataloguePartDiffersFromItsWireForm()
    {
        ReceiptPosition line = readLine(lineJson());
        line.part = Part{};
        QVERIFY(readLine(line.toEntity().toJson()) != line);
        line.part.reset();
        QCOMPARE(readLine(line.toEntity().toJson()), line);
    }

    void unreadableLines_data()
    {
        QTest::addColumn<std::string>("key");
        QTest::addColumn<Json>("value");
        QTest::newRow("id missing") << std::string("receipt_position_id") << Json();
        QTest::newRow("quantity a text") << std::string("quantity") << Json("2");
        QTest::newRow("tax rate missing") << std::string("tax_rate") << Json();
        QTest::newRow("piece not an object") << std::string("individual_parts") << Json::array({1});
        QTest::newRow("piece without part") << std::string("individual_parts") << Json::array({Json::object()});
    }
    void unreadableLines()
    {
        QFETCH(std::string, key);
        QFETCH(Json, value);
        Json json = lineJson();
        json[key] = value;
        QVERIFY_THROWS_EXCEPTION(std::exception, ReceiptPositionEntity::fromJson(json));
    }

    void copyWithReplacesTheGivenFieldsOnly()
    {
        ReceiptPosition line = readLine(lineJson());
        line.part = Part{};
        const ReceiptPosition copy = line.copyWith({}, 3.0, {}, 28.5);
        QCOMPARE(copy.quantity, 3.0);
        QCOMPARE(copy.totalPrice, 28.5);
        QCOMPARE(copy.unitPrice, line.unitPrice);
        QCOMPARE(copy.part, line.part);
        QCOMPARE(line.copyWith(), line);
    }
};

MORVANTIS_GUILESS_TEST(ReceiptPositionEntityTest)
#include "receipt_position_entity_test.moc"
