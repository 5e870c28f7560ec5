#include <QTest>
#include <QTimeZone>

#include "support/test_main.h"
#include "../account_support/json_printing.h"
#include "cash_register_repository/entities/cash_drawer_session_entity.h"
#include "cash_register_repository/entities/cash_register_client_entity.h"
#include "cash_register_repository/entities/daily_closing_entity.h"
#include "cash_register_repository/entities/drawer_event_entity.h"
#include "cash_register_repository/entities/tss_entity.h"
#include "cash_register_repository/models/drawer_event_types.h"
#include "cash_register_repository/models/dsfinvk_export.h"
#include "cash_register_repository/models/expected_closing.h"
#include "core/json/wire.h"

using wire::Json;

namespace {

Json tillRecordsTss()
{
    return Json::parse(
        R"({"tss_id": "T1", "branch": {"branch_number": 1, "name": "Mitte", "street": "Hauptstr. 1", "plz": "10115",
        "city": "Berlin", "email": "mitte@example.de", "telephone_number": "030 1", "users": []}, "state": "INITIALIZED",
        "created_at": "2026-01-01T08:00:00.000Z"})");
}

Json tillRecordsClient()
{
    Json json = Json::parse(R"({"cash_register_id": "k1", "tss_id": "T1", "printer_address": "10.0.0.5",
        "printer_port": 9100, "zvt_address": "", "zvt_port": 5577, "name": "Kasse 1", "fiskaly_client_id": "f1",
        "device_identifier": "d1", "device_public_key": "pk", "created_at": "2026-01-02T08:00:00.000Z"})");
    json["tss"] = tillRecordsTss();
    return json;
}

CashRegisterClient readTill(const Json &json)
{
    return CashRegisterClient::fromEntity(CashRegisterClientEntity::fromJson(json));
}

} // namespace

class TillRecordsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tillFormsForBackendAndStorage()
    {
        Json json = tillRecordsClient();
        const CashRegisterClient till = readTill(json);
        QCOMPARE(till.zvtAddress, std::nullopt);
        QCOMPARE(till.zvtPort, 5577);
        QCOMPARE(till.serialNumber, QString());

        const Json backend = till.toEntity().toJson();
        for (const char *key : {"tss", "created_at", "serial_number"})
            QVERIFY2(!backend.contains(key), key);
        COMPARE_JSON(backend["zvt_address"], nullptr);
        COMPARE_JSON(backend["zvt_port"], 5577);
        COMPARE_JSON(backend["revoked_at"], nullptr);

        const Json stored = till.toEntity().toJson(true);
        QVERIFY(stored.contains("tss") && stored.contains("created_at"));
        QCOMPARE(readTill(stored), till);

        CashRegisterClient fresh = till;
        fresh.cashRegisterId.clear();
        QVERIFY(!fresh.toEntity().toJson().contains("cash_register_id"));
    }

    void tillWithoutTssFails()
    {
        Json json = tillRecordsClient();
        json.erase("tss");
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, readTill(json));
    }

    void terminalIsRemovedOnlyOnPurpose_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("not given keeps") << 0 << std::optional<QString>(QStringLiteral("10.0.0.9"));
        QTest::newRow("empty text keeps") << 1 << std::optional<QString>(QStringLiteral("10.0.0.9"));
        QTest::newRow("none removes") << 2 << std::optional<QString>();
        QTest::newRow("new address replaces") << 3 << std::optional<QString>(QStringLiteral("10.0.0.7"));
    }
    void terminalIsRemovedOnlyOnPurpose()
    {
        QFETCH(int, kind);
        QFETCH(std::optional<QString>, expected);
        CashRegisterClient till = readTill(tillRecordsClient());
        till.zvtAddress = QStringLiteral("10.0.0.9");
        CashRegisterClient::Changes changes;
        changes.name = QStringLiteral("Theke");
        if (kind == 1)
            changes.zvtAddress = std::optional<QString>(QString());
        else if (kind == 2)
            changes.zvtAddress = std::optional<QString>();
        else if (kind == 3)
            changes.zvtAddress = std::optional<QString>(QStringLiteral("10.0.0.7"));
        const CashRegisterClient copy = till.copyWith(changes);
        QCOMPARE(copy.zvtAddress, expected);
        QCOMPARE(copy.name, QStringLiteral("Theke"));
        QCOMPARE(copy.printerAddress, till.printerAddress);
    }

    void tssTextNamesBranchAndId()
    {
        const Tss tss = Tss::fromEntity(TssEntity::fromJson(tillRecordsTss()));
        QCOMPARE(tss.toString(), QStringLiteral("Filiale: Mitte - T1"));
        COMPARE_JSON(tss.toEntity().toJson()["revoked_at"], nullptr);
    }

    void openSessionRoundTrips()
    {
        const Json json = Json::parse(R"({"cash_drawer_session_id": "s1", "cash_register_id": "k1",
            "opening_cash": 100, "opened_at": "2026-03-01T08:00:00.000", "closed_at": null})");
        const CashDrawerSession session = CashDrawerSession::fromEntity(CashDrawerSessionEntity::fromJson(json));
        QCOMPARE(session.closedAt, std::nullopt);
        QVERIFY(session.dailyClosings.isEmpty());
        const Json written = session.toEntity().toJson();
        COMPARE_JSON(written["closed_at"], nullptr);
        COMPARE_JSON(written["daily_closings"], Json::array());
        COMPARE_JSON(written["opened_at"], "2026-03-01T08:00:00.000");
    }

    void closingWritesEmptyReasonAsNullAndNeverItsFiscalData()
    {
        const Json json = Json::parse(R"({"daily_closing_id": "z1", "cash_register_id": "k1",
            "cash_drawer_session_id": "s1", "opening_cash": 100, "expected_cash": 150, "counted_cash": 149.5,
            "difference": -0.5, "reason": "", "total_sales_cash": 50, "total_sales_card": 20, "user_name": "A B",
            "opened_at": "2026-03-01T08:00:00.000Z", "closed_at": "2026-03-01T18:00:00.000Z",
            "dsfinvk_data": {"vat": []}})");
        const DailyClosing closing = DailyClosing::fromEntity(DailyClosingEntity::fromJson(json));
        QVERIFY(closing.dsfinvkData.has_value());
        const Json written = closing.toEntity().toJson();
        COMPARE_JSON(written["reason"], nullptr);
        QVERIFY(!written.contains("dsfinvk_data"));
    }

    void drawerEventsWriteTheirMovement()
    {
        DrawerEvent cleaning;
        cleaning.cashRegisterId = QStringLiteral("k1");
        cleaning.userName = QStringLiteral("Max Muster");
        cleaning.eventType = QStringLiteral("Reinigung");
        cleaning.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        const Json plain = cleaning.toEntity().toJson();
        COMPARE_JSON(plain["cash_movement"], nullptr);
        QVERIFY(!plain.contains("drawer_event_id"));
        COMPARE_JSON(plain["created_at"], "2026-03-01T09:00:00.000");

        DrawerEvent deposit = cleaning;
        deposit.eventType = QStringLiteral("Wechselgeld-Einlage");
        CashMovement movement;
        movement.amount = 50;
        deposit.cashMovement = movement;
        COMPARE_JSON(deposit.toEntity().toJson()["cash_movement"],
                     Json::parse(R"({"amount": 50.0, "receipt_number": null, "drawer_event_id": ""})"));
    }

    void drawerEventTypesKeepTheirWireNames()
    {
        const QList<DrawerEventType> &types = drawerEventTypes();
        QCOMPARE(types.size(), 9);
        QCOMPARE(types.first().name, QStringLiteral("Wechselgeld-Tausch"));
        QCOMPARE(types.at(4).name, QStringLiteral("Auzahlung"));
        QVERIFY(types.at(4).movesCash && types.at(4).withdrawal);
        QVERIFY(types.at(2).movesCash && !types.at(2).withdrawal);
        QCOMPARE(dayEndDrawerEventType().description, QStringLiteral("Öffnen der Kassenschublade für Tagesabschluss"));
    }

    void readOnlyRecords()
    {
        QCOMPARE(ExpectedClosing::fromJson(
                     Json::parse(R"({"expected_closing_cash": 150, "total_sales_cash": 50, "total_sales_card": 0})"))
                     .expectedClosingCash,
                 150.0);
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, ExpectedClosing::fromJson(Json::parse(
                                                      R"({"expected_closing_cash": 150, "total_sales_cash": 50})")));

        const DsfinvkExport job = DsfinvkExport::fromJson(
            Json::parse(R"({"export_id": "e1", "created_at": "2026-07-01T10:00:00.000Z", "status": "WORKING"})"));
        QCOMPARE(job.createdAt.timeSpec(), Qt::LocalTime);
        QCOMPARE(job.createdAt.time(), QTime(12, 0)); // Berlin summer time
        QVERIFY(job.isRunning() && !job.isCompleted());
    }
};

MORVANTIS_GUILESS_TEST(TillRecordsTest)
#include "till_records_test.moc"
