#include <QTest>
#include <QTimeZone>

#include "../account_support/json_printing.h"
#include "cash_register_repository/entities/cash_drawer_session_entity.h"
#include "cash_register_repository/entities/cash_movement_entity.h"
#include "cash_register_repository/entities/cash_register_client_entity.h"
#include "cash_register_repository/entities/daily_closing_entity.h"
#include "cash_register_repository/entities/drawer_event_entity.h"
#include "cash_register_repository/entities/tss_entity.h"
#include "cash_register_repository/models/drawer_event_types.h"
#include "cash_register_repository/models/dsfinvk_export.h"
#include "cash_register_repository/models/expected_closing.h"
#include "core/json/wire.h"
#include "support/test_main.h"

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

// Empty when `model` reads back from what it writes, else what was written and what came back.
template <typename Model, typename Entity> QString readBackFailure(const Model &model)
{
    const Json written = model.toEntity().toJson();
    try {
        const Model back = Model::fromEntity(Entity::fromJson(written));
        const Json rewritten = back.toEntity().toJson();
        if (back == model && rewritten == written)
            return {};
        return QString::fromStdString("wrote " + written.dump() + ", read back " + rewritten.dump());
    } catch (const std::exception &error) {
        return QString::fromStdString("wrote " + written.dump() + ", reading failed: " + error.what());
    }
}

CashMovement drawerMovement(double amount, QString id, QString eventId, std::optional<QString> receipt)
{
    CashMovement movement;
    movement.cashMovementId = std::move(id);
    movement.amount = amount;
    movement.drawerEventId = std::move(eventId);
    movement.receiptNumber = std::move(receipt);
    return movement;
}

DrawerEvent drawerEvent(QString id, std::optional<CashMovement> movement)
{
    DrawerEvent event;
    event.drawerEventId = std::move(id);
    event.cashRegisterId = QStringLiteral("k1");
    event.userName = QStringLiteral("Max Muster");
    event.eventType = movement ? QStringLiteral("Wechselgeld-Einlage") : QStringLiteral("Reinigung");
    event.reason = QStringLiteral("Kleingeld");
    event.createdAt = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
    event.cashMovement = std::move(movement);
    return event;
}

DailyClosing drawerClosing(QString id, std::optional<QString> reason)
{
    DailyClosing closing;
    closing.dailyClosingId = std::move(id);
    closing.cashRegisterId = QStringLiteral("k1");
    closing.cashDrawerSessionId = QStringLiteral("s1");
    closing.openingCash = 100;
    closing.expectedCash = 150.5;
    closing.countedCash = 150;
    closing.difference = -0.5;
    closing.reason = std::move(reason);
    closing.totalSalesCash = 50.5;
    closing.totalSalesCard = 20;
    closing.userName = QStringLiteral("Max Muster");
    closing.openedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    closing.closedAt = QDateTime(QDate(2026, 3, 1), QTime(18, 0), Qt::UTC);
    return closing;
}

CashDrawerSession drawerSession(QString id, QList<DailyClosing> closings)
{
    CashDrawerSession session;
    session.cashDrawerSessionId = std::move(id);
    session.cashRegisterId = QStringLiteral("k1");
    session.openingCash = 100;
    session.openedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0));
    if (!closings.isEmpty())
        session.closedAt = closings.last().closedAt;
    session.dailyClosings = std::move(closings);
    return session;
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

    // What the till writes, new (no ids yet) or stored, reads back as written: an answer that echoes
    // the request is read like any other.
    void drawerRecordsReadBackAsWritten_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::newRow("new movement") << readBackFailure<CashMovement, CashMovementEntity>(
            drawerMovement(50, QString(), QString(), std::nullopt));
        QTest::newRow("stored movement of a receipt") << readBackFailure<CashMovement, CashMovementEntity>(
            drawerMovement(-12.5, QStringLiteral("c1"), QString(), QStringLiteral("R-7")));
        QTest::newRow("stored movement of a drawer event") << readBackFailure<CashMovement, CashMovementEntity>(
            drawerMovement(20, QStringLiteral("c2"), QStringLiteral("d1"), std::nullopt));
        QTest::newRow("event without cash")
            << readBackFailure<DrawerEvent, DrawerEventEntity>(drawerEvent(QStringLiteral("d1"), std::nullopt));
        // The answer to a new event: the event has its id, its movement is still as the till wrote it.
        QTest::newRow("event with its movement as written") << readBackFailure<DrawerEvent, DrawerEventEntity>(
            drawerEvent(QStringLiteral("d1"), drawerMovement(50, QString(), QString(), std::nullopt)));
        QTest::newRow("event with its stored movement") << readBackFailure<DrawerEvent, DrawerEventEntity>(
            drawerEvent(QStringLiteral("d1"), drawerMovement(50, QStringLiteral("c1"), QStringLiteral("d1"), {})));
        QTest::newRow("closing with a reason") << readBackFailure<DailyClosing, DailyClosingEntity>(
            drawerClosing(QStringLiteral("z1"), QStringLiteral("Zählfehler")));
        QTest::newRow("closing without a reason")
            << readBackFailure<DailyClosing, DailyClosingEntity>(drawerClosing(QStringLiteral("z2"), std::nullopt));
        QTest::newRow("open session") << readBackFailure<CashDrawerSession, CashDrawerSessionEntity>(
            drawerSession(QStringLiteral("s1"), {}));
        QTest::newRow("closed session") << readBackFailure<CashDrawerSession, CashDrawerSessionEntity>(
            drawerSession(QStringLiteral("s1"), {drawerClosing(QStringLiteral("z1"), std::nullopt)}));
    }
    void drawerRecordsReadBackAsWritten()
    {
        QFETCH(QString, failure);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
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
