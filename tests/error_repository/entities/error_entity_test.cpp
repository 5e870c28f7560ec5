#include <nlohmann/json.hpp>

#include <QTest>

#include "error_repository/entities/error_entity.h"
#include "error_repository/models/error.h"
#include "error_repository/models/error_price.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

class ErrorEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aMissingDescriptionIsWrittenEmptyAndReadsBackEmpty()
    {
        const Error error =
            Error::fromEntity(ErrorEntity::fromJson(Json::parse(R"({"error_index": 3, "name": "Akku"})")));
        QCOMPARE(error.description, std::nullopt);
        const Json written = error.toEntity().toJson();
        QCOMPARE(written.dump(), std::string(R"({"error_index":3,"name":"Akku","description":""})"));
        QCOMPARE(Error::fromEntity(ErrorEntity::fromJson(written)).description, QString());
    }

    void unreadableErrors_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("index missing") << QByteArray(R"({"name": "Akku"})");
        QTest::newRow("index a text") << QByteArray(R"({"error_index": "3", "name": "Akku"})");
        QTest::newRow("name missing") << QByteArray(R"({"error_index": 3})");
        QTest::newRow("description a number") << QByteArray(R"({"error_index": 3, "name": "Akku", "description": 1})");
    }
    void unreadableErrors()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(std::exception, ErrorEntity::fromJson(Json::parse(json.toStdString())));
    }

    void pricesAreRoundedToCentsAndNoneIsNull_data()
    {
        QTest::addColumn<std::optional<double>>("price");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("19.999") << std::optional<double>(19.999) << QByteArray("20.0");
        QTest::newRow("12.344") << std::optional<double>(12.344) << QByteArray("12.34");
        QTest::newRow("none") << std::optional<double>() << QByteArray("null");
    }
    void pricesAreRoundedToCentsAndNoneIsNull()
    {
        QFETCH(std::optional<double>, price);
        QFETCH(QByteArray, written);
        const ErrorPrice errorPrice{Error{1, QStringLiteral("Display"), {}}, price, price, true};
        const Json json = errorPrice.toJson();
        QCOMPARE(QByteArray::fromStdString(json["price_b2c"].dump()), written);
        QCOMPARE(QByteArray::fromStdString(json["price_b2b"].dump()), written);
    }

    void errorPriceReadsNullPricesAsNone()
    {
        const ErrorPrice price = ErrorPrice::fromJson(Json::parse(
            R"({"error": {"error_index": 1, "name": "Display"}, "price_b2c": 89, "price_b2b": null, "enabled": false})"));
        QCOMPARE(price.priceB2c, std::optional<double>(89.0));
        QCOMPARE(price.priceB2b, std::nullopt);
        QVERIFY(!price.enabled);
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 ErrorPrice::fromJson(Json::parse(R"({"error": {"error_index": 1, "name": "D"}})")));
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        const ErrorPrice price{Error{1, QStringLiteral("Display"), {}}, 10.0, 8.0, true};
        const ErrorPrice copy = price.copyWith({}, 5.0);
        QCOMPARE(copy.priceB2c, std::optional<double>(10.0));
        QCOMPARE(copy.priceB2b, std::optional<double>(5.0));
        QCOMPARE(copy.enabled, true);
        QCOMPARE(copy.error, price.error);
        QCOMPARE(price.copyWith({}, {}, false).enabled, false);
    }
};

MORVANTIS_GUILESS_TEST(ErrorEntityTest)
#include "error_entity_test.moc"
