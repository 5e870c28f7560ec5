#include <nlohmann/json.hpp>

#include <QTest>

#include "device_repository/entities/device_entity.h"
#include "device_repository/models/device.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

// QCOMPARE cannot take JSON values (its overloads probe conversions the JSON type cannot answer).
#define COMPARE_JSON(actual, expected)                                                                                 \
    QCOMPARE(QString::fromStdString((actual).dump()), QString::fromStdString((expected).dump()))

namespace {

Json deviceJson()
{
    Json json = Json::parse(R"({
        "group_name": "Smartphone",
        "manufacturer": {"name": "Acme", "image_url": null, "manufacturer_id": "m1"},
        "model": "X1",
        "error_prices": [],
        "tags": null,
        "image_url": null,
        "device_id": "d1"
    })");
    json["image_url"] = "https://cdn.example/x1.png";
    return json;
}

Device readDevice(const Json &json)
{
    return Device::fromEntity(DeviceEntity::fromJson(json));
}

Device device()
{
    return readDevice(deviceJson());
}

ErrorPrice price(int errorIndex, std::optional<double> b2c, std::optional<double> b2b, bool enabled)
{
    return {Error{errorIndex, QStringLiteral("Fehler %1").arg(errorIndex), QString()}, b2c, b2b, enabled};
}

} // namespace

class DeviceEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tagsAreReadFromListsAndTexts_data()
    {
        QTest::addColumn<QByteArray>("tags");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("braced text, comma and blank")
            << QByteArray(R"("{Akku, Display}")") << QStringList{QStringLiteral("Akku"), QStringLiteral("Display")};
        QTest::newRow("comma without blank is one tag")
            << QByteArray(R"("Akku,Display")") << QStringList{QStringLiteral("Akku,Display")};
        QTest::newRow("empty text") << QByteArray(R"("")") << QStringList{};
        QTest::newRow("list with blank entries")
            << QByteArray(R"(["Akku", "  ", ""])") << QStringList{QStringLiteral("Akku")};
        QTest::newRow("null") << QByteArray("null") << QStringList{};
    }
    void tagsAreReadFromListsAndTexts()
    {
        QFETCH(QByteArray, tags);
        QFETCH(QStringList, expected);
        Json json = deviceJson();
        json["tags"] = Json::parse(tags.toStdString());
        QCOMPARE(readDevice(json).tags, expected);
    }

    void tagsAreWrittenAsOneTextOrNull()
    {
        Device withTags = device();
        withTags.tags = {QStringLiteral("Akku"), QStringLiteral(" "), QStringLiteral("Display")};
        COMPARE_JSON(withTags.toEntity().toJson()["tags"], Json("Akku, Display"));
        withTags.tags = {QStringLiteral("  ")};
        QVERIFY(withTags.toEntity().toJson()["tags"].is_null());
    }

    // Entries the editor makes for every catalogue error are not stored unless priced or disabled.
    void errorPricesWithoutAnyPriceAreNotWritten_data()
    {
        QTest::addColumn<ErrorPrice>("errorPrice");
        QTest::addColumn<bool>("written");
        QTest::newRow("enabled, both 0") << price(1, 0.0, 0.0, true) << false;
        QTest::newRow("enabled, both none") << price(1, {}, {}, true) << false;
        QTest::newRow("enabled, gross 0, net 10 keeps the business price") << price(1, 0.0, 10.0, true) << true;
        QTest::newRow("enabled, gross 49") << price(1, 49.0, 0.0, true) << true;
        QTest::newRow("disabled, gross 0") << price(1, 0.0, 0.0, false) << true;
    }
    void errorPricesWithoutAnyPriceAreNotWritten()
    {
        QFETCH(ErrorPrice, errorPrice);
        QFETCH(bool, written);
        Device priced = device();
        priced.errorPrices = {errorPrice};
        QCOMPARE(priced.toEntity().toJson()["error_prices"].size(), written ? 1u : 0u);
    }

    void writtenDeviceRoundTripsWithKeysInOrder()
    {
        Device stored = device();
        stored.errorPrices = {price(1, 89.0, 75.0, true), price(2, 0.0, 0.0, false)};
        stored.tags = {QStringLiteral("Akku")};
        const Json json = stored.toEntity().toJson();
        std::vector<std::string> keys;
        for (const auto &item : json.items())
            keys.push_back(item.key());
        QCOMPARE(keys, (std::vector<std::string>{"group_name", "manufacturer", "model", "error_prices", "tags",
                                                 "image_url", "device_id"}));
        QCOMPARE(readDevice(json), stored);
    }

    void newRecordsAreWrittenWithoutIdsAndTrimmedGroup()
    {
        Device fresh = device();
        fresh.deviceId.clear();
        fresh.manufacturer.manufacturerId.clear();
        fresh.group = QStringLiteral("  Tablet ");
        const Json json = fresh.toEntity().toJson();
        QVERIFY(!json.contains("device_id"));
        QVERIFY(!json["manufacturer"].contains("manufacturer_id"));
        COMPARE_JSON(json["group_name"], Json("Tablet"));
    }

    void anEmptyPictureAddressIsWrittenNullAndReadAsNone()
    {
        Device withoutPicture = device();
        withoutPicture.imageUrl = QString();
        withoutPicture.manufacturer.imageUrl = QString();
        const Json json = withoutPicture.toEntity().toJson();
        QVERIFY(json["image_url"].is_null());
        QVERIFY(json["manufacturer"]["image_url"].is_null());
        Json sent = deviceJson();
        sent["image_url"] = "";
        QCOMPARE(readDevice(sent).imageUrl, std::nullopt);
    }

    void unreadableDevices_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("group missing") << QStringLiteral("/group_name");
        QTest::newRow("manufacturer missing") << QStringLiteral("/manufacturer");
        QTest::newRow("model missing") << QStringLiteral("/model");
        QTest::newRow("id missing") << QStringLiteral("/device_id");
        QTest::newRow("manufacturer without id") << QStringLiteral("/manufacturer/manufacturer_id");
        QTest::newRow("manufacturer without name") << QStringLiteral("/manufacturer/name");
        QTest::newRow("price without enabled") << QStringLiteral("/error_prices/0/enabled");
        QTest::newRow("price without error") << QStringLiteral("/error_prices/0/error");
    }
    void unreadableDevices()
    {
        QFETCH(QString, path);
        Json json = deviceJson();
        json["error_prices"] = Json::array({price(1, 10.0, 8.0, true).toJson()});
        const Json::json_pointer pointer(path.toStdString());
        json[pointer.parent_pointer()].erase(pointer.back());
        QVERIFY_THROWS_EXCEPTION(std::exception, DeviceEntity::fromJson(json));
    }

    void displayTextHasThreeBlanksAfterTheGroup()
    {
        Device tablet = device();
        tablet.group = QStringLiteral("Tablet");
        tablet.tags = {QStringLiteral("Akku"), QStringLiteral("Display")};
        QCOMPARE(tablet.toString(), QStringLiteral("Tablet   Acme X1"));
        QCOMPARE(tablet.tagsAsCommaList(), QStringLiteral("Akku, Display"));
    }

    void copyWithReplacesOnlyTheManufacturer()
    {
        const Device original = device();
        const Manufacturer other{QStringLiteral("Other"), {}, QStringLiteral("m2")};
        Device expected = original;
        expected.manufacturer = other;
        QCOMPARE(original.copyWith(other), expected);
    }
};

MORVANTIS_GUILESS_TEST(DeviceEntityTest)
#include "device_entity_test.moc"
