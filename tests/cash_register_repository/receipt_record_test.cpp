#include <QTest>
#include <QTimeZone>

#include "../account_support/json_printing.h"
#include "cash_register_repository/entities/receipt_entity.h"
#include "cash_register_repository/entities/receipt_payment_entity.h"
#include "cash_register_repository/models/drawer_event.h"
#include "core/json/wire.h"
#include "support/test_main.h"

using wire::Json;

namespace {

Json minimalReceipt()
{
    return Json::parse(R"({
        "receipt_number": "R-1", "cash_register_id": "k1", "transaction_id": "t1",
        "transaction_state": "FINISHED", "receipt_type": "RECEIPT",
        "gross_total": 11.9, "net_total": 10, "tax_total": 1.9,
        "time_start": "2026-03-01T09:30:00.000Z", "tse_serial_number": "s", "signature_counter": 7,
        "signature_value": "sig", "qr_code_data": "qr", "revision": 2})");
}

Receipt read(const Json &json)
{
    return Receipt::fromEntity(ReceiptEntity::fromJson(json));
}

} // namespace

class ReceiptRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void absentKeysTakeTheirDefaultsAndAreWrittenBack()
    {
        const Receipt receipt = read(minimalReceipt());
        QCOMPARE(receipt.currency, QStringLiteral("EUR"));
        QCOMPARE(receipt.given, 0.0);
        QCOMPARE(receipt.timeEnd, std::nullopt);
        QCOMPARE(receipt.grossTotal, 11.9);
        QCOMPARE(receipt.netTotal, 10.0);

        const Json json = receipt.toEntity().toJson();
        COMPARE_JSON(json["given"], 0.0);
        for (const char *key : {"payments", "taxes", "positions", "cash_movements"})
            COMPARE_JSON(json[key], Json::array());
        QVERIFY(!json.contains("time_end"));
        QVERIFY(!json.contains("annulation_reference"));
    }

    void timestampsKeepTheirZone()
    {
        Json json = minimalReceipt();
        json["time_end"] = "2026-03-01T10:00:00";
        const Receipt receipt = read(json);
        QCOMPARE(receipt.timeStart.timeSpec(), Qt::UTC);
        QCOMPARE(receipt.timeStart, QDateTime(QDate(2026, 3, 1), QTime(9, 30), QTimeZone::utc()));
        QCOMPARE(receipt.timeEnd->timeSpec(), Qt::LocalTime);
        const Json written = receipt.toEntity().toJson();
        COMPARE_JSON(written["time_start"], "2026-03-01T09:30:00.000Z");
        COMPARE_JSON(written["time_end"], "2026-03-01T10:00:00.000");
    }

    void annulationReferenceIsReadAndComparedButNeverWritten()
    {
        Json json = minimalReceipt();
        json["annulation_reference"] = "R-0";
        const Receipt annulation = read(json);
        QCOMPARE(annulation.annulationReference, QStringLiteral("R-0"));
        QVERIFY(annulation != read(minimalReceipt()));
        QVERIFY(!annulation.toEntity().toJson().contains("annulation_reference"));
    }

    void newRecordsLeaveTheirAssignedKeysOut()
    {
        Receipt receipt = read(minimalReceipt());
        receipt.receiptNumber.clear();
        ReceiptPayment payment;
        payment.paymentType = ReceiptPayment::cash;
        payment.amount = 5;
        receipt.payments = {payment};
        const Json json = receipt.toEntity().toJson();
        QVERIFY(!json.contains("receipt_number"));
        COMPARE_JSON(json["payments"][0], Json::parse(R"({"payment_type": "CASH", "amount": 5.0})"));
    }

    void nestedRecordsRoundTrip()
    {
        Json json = minimalReceipt();
        json["payments"] = Json::parse(
            R"([{"receipt_payment_id": "p1", "receipt_number": "R-1", "payment_type": "NON_CASH", "amount": 2,
                 "reference": "TID 5"}])");
        Json expectedPayments = json["payments"];
        expectedPayments[0]["amount"] = 2.0; // amounts are held as doubles
        json["cash_movements"] = Json::parse(R"([{"cash_movement_id": "c1", "amount": 2.5, "receipt_number": "R-1",
            "drawer_event_id": "d1", "drawer_event": {"drawer_event_id": "d1", "cash_register_id": "k1",
            "user_name": "Max Muster", "event_type": "Wechselgeld-Einlage", "reason": null,
            "created_at": "2026-03-01T09:00:00.000Z", "cash_movement": null}}])");
        // The movement's event is read, never written back.
        Json expectedMovements = json["cash_movements"];
        expectedMovements[0].erase("drawer_event");
        json["positions"] = Json::parse(R"([{"receipt_position_id": "x", "receipt_number": "R-1", "quantity": 2,
            "name": "Akku", "unit_price": 10, "total_price": 20, "tax_rate": 19, "reference": "1001",
            "reference_domain": "JOB"}])");
        const Receipt receipt = read(json);
        QCOMPARE(receipt.payments.at(0).amount, 2.0);
        const Json written = receipt.toEntity().toJson();
        COMPARE_JSON(written["payments"], expectedPayments);
        COMPARE_JSON(written["cash_movements"], expectedMovements);
        QCOMPARE(receipt.cashMovements.at(0).drawerEvent->userName, QStringLiteral("Max Muster"));
        QCOMPARE(receipt.positions.at(0).name, QStringLiteral("Akku"));
        COMPARE_JSON(written["positions"][0]["reference_domain"], "JOB");
        COMPARE_JSON(written["positions"][0]["total_price"], 20.0);
    }

    void malformedReceiptsFail_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("missing required") << "transaction_id"
                                          << "null";
        QTest::newRow("counter not whole") << "signature_counter"
                                           << "7.5";
        QTest::newRow("payment not an object") << "payments"
                                               << "[1]";
        QTest::newRow("unreadable time") << "time_start"
                                         << R"("gestern")";
        QTest::newRow("total as text") << "gross_total"
                                       << R"("11,90")";
        QTest::newRow("movement without its amount") << "cash_movements"
                                                     << R"([{"cash_movement_id": "c1", "drawer_event_id": "d1"}])";
    }
    void malformedReceiptsFail()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        Json json = minimalReceipt();
        json[key.toStdString()] = Json::parse(value.toStdString());
        QVERIFY_THROWS_EXCEPTION(wire::ReadError, read(json));
    }

    void copyWithReplacesOnlyTheTotalsAndLists()
    {
        const Receipt receipt = read(minimalReceipt());
        Receipt::Changes changes;
        changes.given = 20.0;
        changes.grossTotal = 19.99;
        const Receipt copy = receipt.copyWith(changes);
        QCOMPARE(copy.given, 20.0);
        QCOMPARE(copy.grossTotal, 19.99);
        QCOMPARE(copy.netTotal, receipt.netTotal);
        QCOMPARE(copy.receiptNumber, receipt.receiptNumber);
    }
};

MORVANTIS_GUILESS_TEST(ReceiptRecordTest)
#include "receipt_record_test.moc"
