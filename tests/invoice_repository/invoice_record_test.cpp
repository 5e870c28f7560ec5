#include <QTest>

#include "../account_support/json_printing.h"
#include "invoice_repository/entities/invoice_entity.h"
#include "invoice_repository/entities/invoice_position_entity.h"
#include "invoice_repository/models/invoice.h"
#include "support/test_main.h"

using Json = nlohmann::ordered_json;

namespace {

Json invoicePartJson()
{
    return Json::parse(R"({
        "part_number": "A-100", "name": "Display", "is_favorite": false, "quality": "Original",
        "price_b2c_gross": 119, "price_b2b_net": 80.5, "service": false, "use_fractions": false,
        "use_serial": true, "available_count": 4, "part_status": 0, "hide_empty": false
    })");
}

// An invoice as the backend sends it, with every key filled.
Json fullInvoice()
{
    Json invoice = Json::parse(R"({
        "invoice_number": "RE-2026-17",
        "date": "2026-03-01T10:00:00.000Z",
        "delivery_date": "2026-02-27T00:00:00.000",
        "customer": {"customer_number": "K-5", "first_name": "Anna", "last_name": "Berg"},
        "vat_id": "DE123456789",
        "positions": [{
            "name": "Display", "description": "Austausch", "part_number": "A-100", "count": 1,
            "price_b2b_net": 80.5, "price_b2c_gross": 119, "tax": {"tax_rate": 19, "tax_id": "t19"},
            "invoice_position_index": 10,
            "position_parts": [{"individual_part": {"individual_part_id": "ip-1", "short": "A7",
                                                    "purchase_price": 40, "used": true}}]
        }],
        "sum_gross": 119,
        "sum_net": 100,
        "header": "Vielen Dank",
        "footer": null,
        "b2b": false,
        "lexware_invoice_id": "lx-9",
        "status": "open",
        "claimed": 50,
        "payments": [{"date": "2026-03-01T10:05:00.000Z", "amount": 50, "payment_method": "Bar",
                      "reference_domain": "RECEIPT", "reference": "R-77", "invoice_payment_id": "pay-1"}],
        "discount": 5,
        "absolute": true,
        "storno_date": null,
        "jobs": [{"job_number": 1001}]
    })");
    invoice["positions"][0]["position_parts"][0]["individual_part"]["part"] = invoicePartJson();
    return invoice;
}

// The smallest invoice the reader accepts.
Json minimalInvoice()
{
    return Json::parse(R"({"invoice_number": "RE-1", "date": "2026-03-01T10:00:00.000Z", "sum_gross": 0,
                           "sum_net": 0, "b2b": false, "status": "open"})");
}

Invoice read(const Json &json)
{
    return Invoice::fromEntity(InvoiceEntity::fromJson(json));
}

Json write(const Invoice &invoice)
{
    return invoice.toEntity().toJson();
}

} // namespace

class InvoiceRecordTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fullInvoiceIsReadField()
    {
        const Invoice invoice = read(fullInvoice());
        QCOMPARE(invoice.invoiceNumber, QStringLiteral("RE-2026-17"));
        QCOMPARE(invoice.customer->customerNumber, QStringLiteral("K-5"));
        QCOMPARE(invoice.positions.size(), 1);
        const InvoicePosition &line = invoice.positions.first();
        QCOMPARE(line.tax, (Tax{19, QStringLiteral("t19")}));
        QCOMPARE(line.invoicePositionIndex, 10);
        QCOMPARE(line.positionParts.size(), 1);
        QCOMPARE(line.positionParts.first().individualPartId, QStringLiteral("ip-1"));
        QCOMPARE(line.positionParts.first().part.partNumber, QStringLiteral("A-100"));
        QCOMPARE(invoice.payments.first().referenceDomain, InvoicePaymentReferenceDomain::receipt);
        QCOMPARE(invoice.claimed, 50.0);
        QCOMPARE(invoice.discount, 5.0);
        QCOMPARE(invoice.absolute, true);
        QCOMPARE(invoice.stornoDate, std::nullopt);
        QCOMPARE(invoice.jobs, QStringList{QStringLiteral("1001")});
    }

    void invoiceIsWrittenWithItsNineteenKeysInOrder()
    {
        const Json json = write(read(fullInvoice()));
        QCOMPARE(jsonKeys(json),
                 keyList({"invoice_number", "date", "delivery_date", "customer_number", "vat_id", "positions",
                          "sum_gross", "sum_net", "header", "footer", "b2b", "lexware_invoice_id", "status", "claimed",
                          "payments", "discount", "absolute", "storno_date", "jobs"}));
        COMPARE_JSON(json["customer_number"], "K-5");
        COMPARE_JSON(json["jobs"], Json::parse(R"([{"job_number": "1001"}])"));
        COMPARE_JSON(json["payments"], Json::parse(R"([{"date": "2026-03-01T10:05:00.000Z", "amount": 50.0,
            "payment_method": "Bar", "reference_domain": "RECEIPT", "reference": "R-77",
            "invoice_payment_id": "pay-1"}])"));
    }

    // What the program writes reads back whole: the customer, written by its number alone, comes back
    // as a customer with that number (an answer echoing the request keeps its customer).
    void writtenInvoiceReadsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("customerNumber");
        QTest::newRow("every key filled")
            << QString::fromStdString(fullInvoice().dump()) << std::optional<QString>(QStringLiteral("K-5"));
        Json numbered = minimalInvoice();
        numbered["customer"] = Json::parse(R"({"customer_number": "1207"})");
        numbered["claimed"] = 0;
        QTest::newRow("customer with only its number")
            << QString::fromStdString(numbered.dump()) << std::optional<QString>(QStringLiteral("1207"));
        Json without = minimalInvoice();
        without["claimed"] = 0;
        QTest::newRow("no customer") << QString::fromStdString(without.dump()) << std::optional<QString>();
    }
    void writtenInvoiceReadsBack()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, customerNumber);
        const Invoice original = read(Json::parse(text.toStdString()));
        Invoice back = read(write(original));
        QCOMPARE(back.customer ? back.customer->customerNumber : std::nullopt, customerNumber);
        back.customer = original.customer;
        // A line's pieces are written by id and part number; those come back, the rest is the backend's.
        QCOMPARE(back.positions.size(), original.positions.size());
        for (qsizetype i = 0; i < back.positions.size(); ++i) {
            QList<IndividualPart> &pieces = back.positions[i].positionParts;
            const QList<IndividualPart> &sent = original.positions.at(i).positionParts;
            QCOMPARE(pieces.size(), sent.size());
            for (qsizetype j = 0; j < pieces.size(); ++j) {
                QCOMPARE(pieces.at(j).individualPartId, sent.at(j).individualPartId);
                QCOMPARE(pieces.at(j).part.partNumber, sent.at(j).part.partNumber);
                pieces[j] = sent.at(j);
            }
        }
        QCOMPARE(back, original);
        COMPARE_JSON(write(back), write(original));
    }

    void datesAreKeptAsSent()
    {
        const Invoice invoice = read(fullInvoice());
        QCOMPARE(invoice.date.timeSpec(), Qt::UTC);
        QCOMPARE(invoice.date.time(), QTime(10, 0));
        QCOMPARE(invoice.deliveryDate->timeSpec(), Qt::LocalTime);
        const Json json = write(invoice);
        COMPARE_JSON(json["date"], "2026-03-01T10:00:00.000Z");
        COMPARE_JSON(json["delivery_date"], "2026-02-27T00:00:00.000");
    }

    void lineIsWrittenWithItsPiecesUnwrapped()
    {
        const Json line = write(read(fullInvoice()))["positions"][0];
        QCOMPARE(jsonKeys(line), keyList({"name", "description", "part_number", "count", "price_b2b_net",
                                          "price_b2c_gross", "tax", "invoice_position_index", "position_parts"}));
        COMPARE_JSON(line["tax"], Json::parse(R"({"tax_rate": 19.0, "tax_id": "t19"})"));
        const Json piece = line["position_parts"][0];
        QVERIFY(!piece.contains("individual_part"));
        COMPARE_JSON(piece["individual_part_id"], "ip-1");
        COMPARE_JSON(piece["part_number"], "A-100");
    }

    void lineWithoutTaxOrPiecesIsWrittenWithNullAndEmptyList()
    {
        Json json = minimalInvoice();
        json["positions"] = Json::parse(R"([{"count": 2, "price_b2b_net": 1, "price_b2c_gross": 1.19,
                                              "invoice_position_index": 10}])");
        const InvoicePosition line = read(json).positions.first();
        QCOMPARE(line.tax, std::nullopt);
        QVERIFY(line.positionParts.isEmpty());
        const Json written = line.toEntity().toJson();
        COMPARE_JSON(written["tax"], nullptr);
        COMPARE_JSON(written["position_parts"], Json::array());
        COMPARE_JSON(written["name"], nullptr);
    }

    void statusIsReadAndWritten_data()
    {
        QTest::addColumn<QString>("sent");
        QTest::addColumn<QString>("held");
        QTest::newRow("paidoff is the old name of paid") << "paidoff"
                                                         << "paid";
        QTest::newRow("open") << "open"
                              << "open";
        QTest::newRow("storno") << "storno"
                                << "storno";
        QTest::newRow("unknown text carried") << "archiviert"
                                              << "archiviert";
    }
    void statusIsReadAndWritten()
    {
        QFETCH(QString, sent);
        QFETCH(QString, held);
        Json json = minimalInvoice();
        json["status"] = sent.toStdString();
        const Invoice invoice = read(json);
        QCOMPARE(invoice.status, held);
        COMPARE_JSON(write(invoice)["status"], held.toStdString());
    }

    void absentOptionalValuesReadAndWriteTheirDefaults()
    {
        const Invoice invoice = read(minimalInvoice());
        QCOMPARE(invoice.discount, 0.0);
        QCOMPARE(invoice.absolute, false);
        QCOMPARE(invoice.claimed, std::nullopt);
        QCOMPARE(invoice.customer, std::nullopt);
        QVERIFY(invoice.positions.isEmpty() && invoice.payments.isEmpty() && invoice.jobs.isEmpty());
        const Json json = write(invoice);
        COMPARE_JSON(json["discount"], 0.0);
        COMPARE_JSON(json["absolute"], false);
        COMPARE_JSON(json["claimed"], 0.0);
        COMPARE_JSON(json["customer_number"], nullptr);
        COMPARE_JSON(json["delivery_date"], nullptr);
        COMPARE_JSON(json["jobs"], Json::array());
    }

    void modelBuiltWithoutDiscountWritesNull()
    {
        InvoiceData data;
        data.date = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        data.status = Invoice::openStatus;
        const Json json = write(Invoice(data));
        COMPARE_JSON(json["discount"], nullptr);
        COMPARE_JSON(json["absolute"], false);
        COMPARE_JSON(json["claimed"], 0.0);
    }

    void vatIdIsWritten_data()
    {
        QTest::addColumn<Json>("sent");
        QTest::addColumn<Json>("written");
        QTest::newRow("empty text as null") << Json("") << Json(nullptr);
        QTest::newRow("null") << Json(nullptr) << Json(nullptr);
        QTest::newRow("number kept") << Json("DE123") << Json("DE123");
    }
    void vatIdIsWritten()
    {
        QFETCH(Json, sent);
        QFETCH(Json, written);
        Json json = minimalInvoice();
        json["vat_id"] = sent;
        COMPARE_JSON(write(read(json))["vat_id"], written);
    }

    void optionalDatesThatAreNoDatesReadAsNone_data()
    {
        QTest::addColumn<Json>("value");
        QTest::newRow("text") << Json("demnächst");
        QTest::newRow("empty text") << Json("");
        QTest::newRow("number") << Json(20260301);
    }
    void optionalDatesThatAreNoDatesReadAsNone()
    {
        QFETCH(Json, value);
        Json json = minimalInvoice();
        json["delivery_date"] = value;
        json["storno_date"] = value;
        const Invoice invoice = read(json);
        QCOMPARE(invoice.deliveryDate, std::nullopt);
        QCOMPARE(invoice.stornoDate, std::nullopt);
    }

    void invoiceNumberIsTakenInItsTextForm_data()
    {
        QTest::addColumn<Json>("value");
        QTest::addColumn<QString>("number");
        QTest::newRow("text") << Json("RE-1") << "RE-1";
        QTest::newRow("number") << Json(1001) << "1001";
        QTest::newRow("absent") << Json() << "";
    }
    void invoiceNumberIsTakenInItsTextForm()
    {
        QFETCH(Json, value);
        QFETCH(QString, number);
        Json json = minimalInvoice();
        if (value.is_null())
            json.erase("invoice_number");
        else
            json["invoice_number"] = value;
        QCOMPARE(read(json).invoiceNumber, number);
    }

    void unreadableInvoiceFails_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<QString>("key");
        auto with = [](const char *key, Json value) {
            Json json = minimalInvoice();
            json[key] = std::move(value);
            return json;
        };
        auto without = [](const char *key) {
            Json json = minimalInvoice();
            json.erase(key);
            return json;
        };
        QTest::newRow("date no date") << with("date", "gestern") << "date";
        QTest::newRow("date missing") << without("date") << "date";
        QTest::newRow("sum missing") << without("sum_gross") << "sum_gross";
        QTest::newRow("b2b missing") << without("b2b") << "b2b";
        QTest::newRow("status a number") << with("status", 2) << "status";
        QTest::newRow("customer a text") << with("customer", "K-5") << "customer";
        QTest::newRow("unknown payment domain")
            << with("payments", Json::parse(R"([{"date": "2026-03-01T10:00:00Z", "amount": 5,
                                                  "reference_domain": "CHEQUE", "invoice_payment_id": "p"}])"))
            << "reference_domain";
        QTest::newRow("payment without id")
            << with("payments", Json::parse(R"([{"date": "2026-03-01T10:00:00Z", "amount": 5}])"))
            << "invoice_payment_id";
        QTest::newRow("line without index")
            << with("positions", Json::parse(R"([{"count": 1, "price_b2b_net": 1, "price_b2c_gross": 1}])"))
            << "invoice_position_index";
        QTest::newRow("piece wrapped as a text")
            << with("positions", Json::parse(R"([{"count": 1, "price_b2b_net": 1, "price_b2c_gross": 1,
                                                   "invoice_position_index": 10,
                                                   "position_parts": [{"individual_part": "ip"}]}])"))
            << "individual_part";
    }
    void unreadableInvoiceFails()
    {
        QFETCH(Json, json);
        QFETCH(QString, key);
        try {
            InvoiceEntity::fromJson(json);
            QFAIL("the invoice was read");
        } catch (const std::exception &error) {
            QVERIFY2(QString::fromUtf8(error.what()).contains(key), error.what());
        }
    }

    void paymentIsWritten_data()
    {
        QTest::addColumn<std::optional<InvoicePaymentReferenceDomain>>("domain");
        QTest::addColumn<QString>("id");
        QTest::addColumn<Json>("expected");
        QTest::newRow("new payment without domain")
            << std::optional<InvoicePaymentReferenceDomain>() << QString()
            << Json::parse(R"({"date": "2026-03-01T09:00:00.000", "amount": 20.0, "payment_method": "Karte",
                               "reference_domain": "MANUAL", "reference": null})");
        QTest::newRow("stored till payment")
            << std::optional(InvoicePaymentReferenceDomain::receipt) << QStringLiteral("pay-1")
            << Json::parse(R"({"date": "2026-03-01T09:00:00.000", "amount": 20.0, "payment_method": "Karte",
                               "reference_domain": "RECEIPT", "reference": null, "invoice_payment_id": "pay-1"})");
    }
    void paymentIsWritten()
    {
        QFETCH(std::optional<InvoicePaymentReferenceDomain>, domain);
        QFETCH(QString, id);
        QFETCH(Json, expected);
        InvoicePayment payment;
        payment.date = QDateTime(QDate(2026, 3, 1), QTime(9, 0));
        payment.amount = 20;
        payment.paymentMethod = QStringLiteral("Karte");
        payment.referenceDomain = domain;
        payment.invoicePaymentId = id;
        COMPARE_JSON(payment.toJson(), expected);
    }

    void referenceDomainHasItsTextForm()
    {
        QCOMPARE(invoicePaymentReferenceDomainText(InvoicePaymentReferenceDomain::receipt),
                 QStringLiteral("InvoicePaymentReferenceDomain.receipt"));
        QCOMPARE(invoicePaymentReferenceDomainFromWireText(QStringLiteral("manual")), std::nullopt);
    }

    void equalsComparesOnlyWhatTheAccountingSyncMatches()
    {
        const Invoice invoice = read(fullInvoice());
        Invoice otherLines = invoice;
        otherLines.positions.clear();
        otherLines.footer = QStringLiteral("Anderer Fußtext");
        otherLines.payments.clear();
        QVERIFY(invoice.equals(otherLines));
        QVERIFY(!(invoice == otherLines));

        Invoice otherSum = invoice;
        otherSum.sumGross += 0.001;
        QVERIFY(!invoice.equals(otherSum));
        QVERIFY(!invoice.equals(invoice.copyWith(std::nullopt, Invoice::paidStatus)));
        Invoice otherCustomer = invoice;
        otherCustomer.customer->lastName = QStringLiteral("Brandt");
        QVERIFY(!invoice.equals(otherCustomer));
        QVERIFY(!invoice.equals(std::nullopt));
    }

    void copyWithReplacesOnlyNumberAndStatus()
    {
        const Invoice invoice = read(fullInvoice());
        QCOMPARE(invoice.copyWith(), invoice);
        const Invoice copy = invoice.copyWith(QStringLiteral("RE-2"), Invoice::draftStatus);
        QCOMPARE(copy.invoiceNumber, QStringLiteral("RE-2"));
        QCOMPARE(copy.status, Invoice::draftStatus);
        Invoice expected = invoice;
        expected.invoiceNumber = copy.invoiceNumber;
        expected.status = copy.status;
        QCOMPARE(copy, expected);
    }
};

MORVANTIS_GUILESS_TEST(InvoiceRecordTest)
#include "invoice_record_test.moc"
