#include <nlohmann/json.hpp>

#include <QTest>

#include "cash_register_repository/entities/receipt_position_entity.h"
#include "part_repository/entities/individual_part_entity.h"
#include "part_repository/models/individual_part.h"
#include "part_repository/models/part_delivery_note.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

// QCOMPARE cannot take JSON values (its overloads probe conversions the JSON type cannot answer).
#define COMPARE_JSON(actual, expected)                                                                                 \
    QCOMPARE(QString::fromStdString((actual).dump()), QString::fromStdString((expected).dump()))

namespace {

Json individualPartJson()
{
    return Json::parse(R"({
        "part_number": "A-100", "name": "Display", "is_favorite": false, "quality": "Original",
        "price_b2c_gross": 119, "price_b2b_net": 80.5, "service": false, "use_fractions": false,
        "use_serial": true, "available_count": 4, "part_status": 0, "hide_empty": false
    })");
}

IndividualPart read(const Json &json)
{
    return IndividualPart::fromEntity(IndividualPartEntity::fromJson(json));
}

Json noteJson()
{
    return Json::parse(R"({"part_delivery_note_number": "LS-1", "supplier": "Teilehandel",
        "ordered_on": "2026-03-01T08:00:00.000Z", "delivered_on": "2026-03-03T09:30:00.000Z",
        "pdf_file": null, "pdf_file_url": null})");
}

} // namespace

class IndividualPartEntityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aPieceWithOnlyItsPartTakesTheDefaults()
    {
        const IndividualPart piece = read(Json{{"part", individualPartJson()}});
        QVERIFY(!piece.used);
        QCOMPARE(piece.purchasePrice, 0.0);
        QCOMPARE(piece.shortId, QString());
        QCOMPARE(piece.individualPartId, QString());
        QCOMPARE(piece.part.partNumber, QStringLiteral("A-100"));
        QCOMPARE(piece.deliveryNote, std::nullopt);
        QVERIFY(!piece.receiptPosition);
        QVERIFY_THROWS_EXCEPTION(std::exception, IndividualPartEntity::fromJson(Json{{"short", "X1"}}));
    }

    void writingSendsThePartNumberAndNeverTheShortId()
    {
        IndividualPart piece = read(Json{{"part", individualPartJson()}, {"short", "K3X9"}, {"purchase_price", 12.5}});
        QCOMPARE(piece.toEntity().toJson().dump(),
                 std::string(R"({"used":false,"purchase_price":12.5,"invoice_number":null,"job_number":null,)"
                             R"("part_number":"A-100","delivery_note":null})"));
        piece.individualPartId = QStringLiteral("ip-1");
        piece.receiptPositionId = QStringLiteral("rp-1");
        const Json json = piece.toEntity().toJson();
        QCOMPARE(json.begin().key(), std::string("individual_part_id"));
        COMPARE_JSON(json["receipt_position_id"], Json("rp-1"));
        QVERIFY(!json.contains("short"));
        QVERIFY(!json.contains("part"));
    }

    void deliveryNoteDatesKeepTheFormTheyCameIn()
    {
        const PartDeliveryNote note = PartDeliveryNote::fromJson(noteJson());
        QCOMPARE(note.orderedOn.timeSpec(), Qt::UTC);
        COMPARE_JSON(note.toJson(), noteJson());

        const PartDeliveryNote madeHere{QStringLiteral("LS-2"),
                                        QStringLiteral("Teilehandel"),
                                        QDateTime(QDate(2026, 3, 1), QTime(10, 0)),
                                        QDateTime(QDate(2026, 3, 2), QTime(11, 15)),
                                        {},
                                        {}};
        COMPARE_JSON(madeHere.toJson()["delivered_on"], Json("2026-03-02T11:15:00.000"));
        QCOMPARE(PartDeliveryNote::fromJson(madeHere.toJson()), madeHere);
    }

    void unreadableDeliveryNotes_data()
    {
        QTest::addColumn<std::string>("key");
        QTest::addColumn<Json>("value");
        QTest::newRow("number missing") << std::string("part_delivery_note_number") << Json();
        QTest::newRow("supplier missing") << std::string("supplier") << Json();
        QTest::newRow("date unreadable") << std::string("delivered_on") << Json("3. März");
    }
    void unreadableDeliveryNotes()
    {
        QFETCH(std::string, key);
        QFETCH(Json, value);
        Json json = noteJson();
        json[key] = value;
        QVERIFY_THROWS_EXCEPTION(std::exception, PartDeliveryNote::fromJson(json));
    }

    void copyWithReplacesOnlyTheFile()
    {
        const PartDeliveryNote note = PartDeliveryNote::fromJson(noteJson());
        const PartDeliveryNote copy = note.copyWith(QStringLiteral("ls-1.pdf"));
        QCOMPARE(copy.pdfFile, QStringLiteral("ls-1.pdf"));
        QCOMPARE(copy.copyWith({}), copy);
        QCOMPARE(copy.supplier, note.supplier);
    }

    // The piece and its receipt line nest each other; both directions must survive a round trip.
    void aNestedReceiptLineRoundTrips()
    {
        Json json{{"individual_part_id", "ip-1"}, {"part", individualPartJson()}, {"receipt_position_id", "rp-1"}};
        json["receipt_position"] = Json::parse(R"({"receipt_position_id": "rp-1", "receipt_number": "R-9",
            "quantity": 1, "name": "Display", "unit_price": 119, "total_price": 119, "tax_rate": 19,
            "reference": "K3X9", "reference_domain": "PART", "individual_parts": []})");
        const IndividualPart piece = read(json);
        QVERIFY(piece.receiptPosition);
        QCOMPARE(piece.receiptPosition->receiptNumber, QStringLiteral("R-9"));
        QCOMPARE(piece.receiptPosition->referenceDomain, ReferenceDomain::part);

        const Json written = piece.toEntity().toJson();
        COMPARE_JSON(written["receipt_position"]["reference"], Json("K3X9"));
        IndividualPart copy = piece;
        copy.receiptPosition =
            std::make_shared<const ReceiptPosition>(piece.receiptPosition->copyWith({}, 2.0, {}, 238.0));
        QVERIFY(copy != piece);
        copy.receiptPosition = std::make_shared<const ReceiptPosition>(*piece.receiptPosition);
        QCOMPARE(copy, piece);
    }
};

MORVANTIS_GUILESS_TEST(IndividualPartEntityTest)
#include "individual_part_entity_test.moc"
