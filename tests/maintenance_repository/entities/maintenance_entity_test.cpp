#include <nlohmann/json.hpp>

#include <QTest>
#include <QTimeZone>

#include "customer_repository/entities/customer_entity.h"
#include "maintenance_repository/entities/maintenance_entity.h"
#include "maintenance_repository/models/maintenance.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

// QCOMPARE cannot take JSON values (its overloads probe conversions the JSON type cannot answer).
#define COMPARE_JSON(actual, expected)                                                                                 \
    QCOMPARE(QString::fromStdString((actual).dump()), QString::fromStdString((expected).dump()))

namespace {

Json maintenanceJson()
{
    return Json::parse(R"({"maintenance_id": "w1", "serial_number": "SN-1",
        "first_maintenance": "2025-01-01T00:00:00.000Z", "last_maintenance": "2026-01-01T00:00:00.000Z",
        "repeat_interval": 365, "automatic_notification": true})");
}

Maintenance read(const Json &json)
{
    return Maintenance::fromEntity(MaintenanceEntity::fromJson(json));
}

QString failureOf(const Json &json)
{
    try {
        MaintenanceEntity::fromJson(json);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class MaintenanceEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void repeatIntervalIsTruncatedToWholeDays()
    {
        Json json = maintenanceJson();
        json["repeat_interval"] = 365.9;
        QCOMPARE(read(json).repeatTime, 365);
        json["repeat_interval"] = "365";
        QVERIFY_THROWS_EXCEPTION(std::exception, MaintenanceEntity::fromJson(json));
    }

    void unreadableContracts_data()
    {
        QTest::addColumn<std::string>("key");
        QTest::addColumn<Json>("value");
        QTest::newRow("last maintenance null") << std::string("last_maintenance") << Json();
        QTest::newRow("first maintenance no date") << std::string("first_maintenance") << Json("bald");
        QTest::newRow("id missing") << std::string("maintenance_id") << Json();
        QTest::newRow("interval missing") << std::string("repeat_interval") << Json();
        QTest::newRow("device unreadable") << std::string("device") << Json::object();
        QTest::newRow("customer not an object") << std::string("customer") << Json("K-7");
        QTest::newRow("customer with a wrongly typed name")
            << std::string("customer") << Json::parse(R"({"customer_number": "K-7", "last_name": 5})");
    }
    void unreadableContracts()
    {
        QFETCH(std::string, key);
        QFETCH(Json, value);
        Json json = maintenanceJson();
        json[key] = value;
        QVERIFY_THROWS_EXCEPTION(std::exception, MaintenanceEntity::fromJson(json));
    }

    // A nested customer fails the contract with an error that names the customer's key.
    void anUnreadableCustomerNamesItsKey()
    {
        Json json = maintenanceJson();
        json["customer"] = Json::parse(R"({"customer_number": "K-7", "last_name": 5})");
        QVERIFY2(failureOf(json).contains(QStringLiteral("\"last_name\"")), qPrintable(failureOf(json)));
        json["customer"] = Json::array();
        QVERIFY2(failureOf(json).contains(QStringLiteral("\"customer\"")), qPrintable(failureOf(json)));
    }

    // Both dates stay in the form they came in, with no conversion in either direction.
    void datesKeepTheirForm()
    {
        Json json = maintenanceJson();
        json["first_maintenance"] = "2025-06-01T10:00:00.000";
        const Maintenance maintenance = read(json);
        QCOMPARE(maintenance.lastMaintenance.timeSpec(), Qt::UTC);
        QCOMPARE(maintenance.firstMaintenance.timeSpec(), Qt::LocalTime);
        const Json written = maintenance.toEntity().toJson();
        COMPARE_JSON(written["last_maintenance"], Json("2026-01-01T00:00:00.000Z"));
        COMPARE_JSON(written["first_maintenance"], Json("2025-06-01T10:00:00.000"));
        QCOMPARE(maintenance.toString(), QStringLiteral("2025-06-01T10:00:00.000 SN-1"));
    }

    void writingTrimsTheSerialAndKeepsCustomerAndDeviceKeys()
    {
        Json json = maintenanceJson();
        json.erase("serial_number");
        Maintenance maintenance = read(json);
        QCOMPARE(maintenance.serialNumber, QString());
        maintenance.maintenanceId.clear();
        Json written = maintenance.toEntity().toJson();
        QCOMPARE(written.dump(), std::string(R"({"customer":null,"device":null,"serial_number":"",)"
                                             R"("first_maintenance":"2025-01-01T00:00:00.000Z","repeat_interval":365,)"
                                             R"("last_maintenance":"2026-01-01T00:00:00.000Z",)"
                                             R"("automatic_notification":true})"));
        maintenance.serialNumber = QStringLiteral("  SN-2 ");
        COMPARE_JSON(maintenance.toEntity().toJson()["serial_number"], Json("SN-2"));
    }

    // The customer is read as a customer record and written in the customer's own wire form, in its
    // place between the id and the device.
    void theCustomerRoundTripsInItsOwnWireForm()
    {
        Json json = maintenanceJson();
        json["customer"] = Json::parse(R"({"customer_number": "K-7", "first_name": "Eva", "last_name": "Weber",
            "company": "Weber Druck", "category": "Kunde", "version": 3, "b2b_code": "B2B-1"})");
        const Maintenance maintenance = read(json);
        QVERIFY(maintenance.customer);
        QCOMPARE(maintenance.customer->customerNumber, QStringLiteral("K-7"));
        QCOMPARE(maintenance.customer->lastName, QStringLiteral("Weber"));
        QVERIFY(maintenance.customer->isB2b());

        const Json written = maintenance.toEntity().toJson();
        COMPARE_JSON(written["customer"], maintenance.customer->toEntity().toJson());
        std::vector<std::string> keys;
        for (const auto &item : written.items())
            keys.push_back(item.key());
        QCOMPARE(keys,
                 (std::vector<std::string>{"maintenance_id", "customer", "device", "serial_number", "first_maintenance",
                                           "repeat_interval", "last_maintenance", "automatic_notification"}));
        QCOMPARE(read(written), maintenance);

        Maintenance otherCustomer = maintenance;
        otherCustomer.customer->lastName = QStringLiteral("Berg");
        QVERIFY(otherCustomer != maintenance);
    }

    void nextMaintenanceKeepsTheLocalCalendarDay_data()
    {
        QTest::addColumn<QString>("last");
        QTest::addColumn<int>("days");
        QTest::addColumn<QString>("next");
        QTest::newRow("UTC, a year") << QStringLiteral("2026-01-01T00:00:00.000Z") << 365
                                     << QStringLiteral("2027-01-01T00:00:00.000Z");
        // Local midnight into winter time: 30 x 24 h would land at 23:00 the day before.
        QTest::newRow("local, across the end of summer time")
            << QStringLiteral("2026-10-01T00:00:00.000") << 30 << QStringLiteral("2026-10-31T00:00:00.000");
        QTest::newRow("local, across the start of summer time")
            << QStringLiteral("2026-03-01T00:00:00.000") << 30 << QStringLiteral("2026-03-31T00:00:00.000");
        // 00:00 in Berlin summer time held in UTC: due 00:00 in Berlin winter time, which is 23:00 UTC.
        QTest::newRow("UTC, across the end of summer time")
            << QStringLiteral("2026-09-30T22:00:00.000Z") << 30 << QStringLiteral("2026-10-30T23:00:00.000Z");
    }
    void nextMaintenanceKeepsTheLocalCalendarDay()
    {
        QFETCH(QString, last);
        QFETCH(int, days);
        QFETCH(QString, next);
        Json json = maintenanceJson();
        json["last_maintenance"] = last.toStdString();
        json["repeat_interval"] = days;
        const Maintenance maintenance = read(json);
        Json expected = maintenanceJson();
        expected["last_maintenance"] = next.toStdString();
        QCOMPARE(maintenance.nextMaintenance(), read(expected).lastMaintenance);
        QCOMPARE(maintenance.nextMaintenance().toLocalTime().time(), maintenance.lastMaintenance.toLocalTime().time());
    }

    void copyWithCanClearTheDevice()
    {
        Json json = maintenanceJson();
        json["device"] = Json::parse(R"({"group_name": "Drucker", "manufacturer": {"name": "Acme",
            "manufacturer_id": "m1"}, "model": "P1", "device_id": "d1"})");
        const Maintenance maintenance = read(json);
        QVERIFY(maintenance.device);
        QCOMPARE(maintenance.copyWith(), maintenance);
        QCOMPARE(maintenance.copyWith(std::optional<Device>()).device, std::nullopt);
    }
};

MORVANTIS_GUILESS_TEST(MaintenanceEntityTest)
#include "maintenance_entity_test.moc"
