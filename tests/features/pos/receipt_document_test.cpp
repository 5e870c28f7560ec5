/*
 * Checks the printed receipt, the daily closing report and the test receipt by turning their bytes
 * back into something readable. Helpers in the unnamed namespace build a shop, a receipt or a
 * closing with fixed values; the generators turn these into printer commands, and decodeEscPos
 * turns the commands into lines, segments, images and events that the tests compare with expected
 * German text, dot positions and command order. A few tests look at the raw bytes or drive
 * escpos::Writer directly, where the exact start, end or cell layout matters. The tests share no
 * state: each builds its own document.
 */
#include <nlohmann/json.hpp>

#include <QImage>
#include <QTest>
#include <qrencode.h>

#include "core/json/raw_record.h"
#include "features/pos/printing/escpos_writer.h"
#include "features/pos/printing/receipt_document.h"
#include "support/escpos_decoder.h"
#include "support/test_main.h"

using namespace pos;

namespace {

ReceiptPayment receiptTestPayment(const QString &type, double amount)
{
    ReceiptPaymentData data;
    data.paymentType = type;
    data.amount = amount;
    return ReceiptPayment(data);
}

// The quantity is fixed at 1, so the total price equals the unit price. The receipt's own totals
// are set separately and do not follow from the lines.
ReceiptPosition receiptTestLine(const QString &name, double price, std::optional<QString> reference = {},
                                std::optional<ReferenceDomain> domain = {})
{
    ReceiptPosition line;
    line.name = name;
    line.quantity = 1;
    line.unitPrice = price;
    line.totalPrice = price;
    line.taxRate = 19;
    line.reference = reference;
    line.referenceDomain = domain;
    return line;
}

Shop receiptTestShop()
{
    Shop shop;
    shop.name = QStringLiteral("Handy Reparatur Service Berlin");
    shop.street = QStringLiteral("Hauptstraße 1");
    shop.plz = QStringLiteral("10115");
    shop.city = QStringLiteral("Berlin");
    shop.telephoneNumber = QStringLiteral("030 1234567");
    shop.vatNumber = QStringLiteral("12/345/67890");
    return shop;
}

Receipt receiptTestReceipt(QList<ReceiptPayment> payments, double given, double gross = 15.5)
{
    ReceiptData data;
    data.receiptNumber = QStringLiteral("R-1001");
    data.grossTotal = gross;
    data.netTotal = 13.03;
    data.taxTotal = 2.47;
    data.timeStart = QDateTime(QDate(2025, 3, 14), QTime(9, 5, 0), Qt::UTC);
    data.timeEnd = QDateTime(QDate(2025, 3, 14), QTime(9, 6, 0), Qt::UTC);
    data.tseSerialNumber = QStringLiteral("TSE-0815");
    data.signatureCounter = 42;
    data.signatureValue = QStringLiteral("c2lnbmF0dXJl");
    data.qrCodeData = QStringLiteral("V0;Kasse-1;Kassenbeleg-V1;Beleg^15.50_0.00_0.00_0.00_0.00^15.50:Bar;42;R-1001");
    data.positions = {
        receiptTestLine(QStringLiteral("Displaytausch"), 10.0, QStringLiteral("10023"), ReferenceDomain::job),
        receiptTestLine(QStringLiteral("Panzerglas"), 5.5)};
    ReceiptTaxData tax;
    tax.taxRate = 19;
    tax.grossAmount = 15.5;
    tax.netAmount = 13.03;
    tax.taxAmount = 2.47;
    data.taxes = {ReceiptTax(tax)};
    data.payments = payments;
    data.given = given;
    return Receipt(data);
}

// Generates and decodes in one step. The print time is fixed down to the millisecond so that a
// test can compare it as text, and it carries no zone, unlike the UTC times inside the receipt.
EscPosDocument printed(const Receipt &receipt, bool copy = false, bool drawer = true, Shop shop = receiptTestShop())
{
    ReceiptDocument document;
    document.receipt = receipt;
    document.shop = shop;
    document.copy = copy;
    document.openDrawer = drawer;
    document.printedAt = QDateTime(QDate(2025, 3, 14), QTime(9, 5, 2, 123));
    return decodeEscPos(generateReceipt(document));
}

// The figures agree with each other: 247.50 counted minus 250.00 expected gives the difference of
// -2.50. Without vat the fiscal data stays unset, which is a different case from fiscal data that
// is present but unusable. With vat, the amounts sit in the second business case, behind one that
// has only a type, so the report has to search the cases and cannot just take the first.
DailyClosing closingWith(std::optional<nlohmann::ordered_json> vat, std::optional<QString> reason = {})
{
    DailyClosingData data;
    data.openingCash = 100;
    data.expectedCash = 250;
    data.countedCash = 247.5;
    data.difference = -2.5;
    data.reason = reason;
    data.totalSalesCash = 150;
    data.totalSalesCard = 80.25;
    data.userName = QStringLiteral("Jana Kühn");
    // As the backend answers: the start as the till sent it (local time without a zone), the end in UTC.
    data.openedAt = QDateTime(QDate(2025, 3, 14), QTime(8, 0, 12, 125), Qt::LocalTime);
    data.closedAt = QDateTime(QDate(2025, 3, 14), QTime(18, 5, 46), Qt::UTC);
    if (vat) {
        const nlohmann::ordered_json dsfinvk = {
            {"cash_statement",
             {{"business_cases",
               nlohmann::ordered_json::array({{{"type", "Anfangsbestand"}}, {{"amounts_per_vat_id", *vat}}})}}}};
        data.dsfinvkData = RawRecord::fromJson(dsfinvk);
    }
    return DailyClosing(data);
}

} // namespace

// QTest runs the private slots one by one. A slot whose name ends in _data supplies the table for
// the slot of the same name without that ending, which then runs once per row.
class ReceiptDocumentTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void receiptHeadAndLines()
    {
        // 20.00 is given for 15.50 in cash, and the other arguments keep their defaults.
        const EscPosDocument doc = printed(receiptTestReceipt({receiptTestPayment(ReceiptPayment::cash, 15.5)}, 20));
        QVERIFY2(doc.problems.isEmpty(), qPrintable(doc.problems.join(u'\n')));
        const QStringList texts = doc.texts();
        // The heading is split because "Handy Reparatur" already fills the 15 characters a piece
        // may have. Its pieces print centred in double width, while the later "bei ..." line
        // carries the name unbroken.
        const qsizetype name = texts.indexOf(QStringLiteral("Handy Reparatur"));
        QVERIFY(name >= 0);
        QCOMPARE(texts.at(name + 1), QStringLiteral("Service Berlin"));
        QCOMPARE(doc.lines.at(name).alignment, QStringLiteral("centre"));
        QCOMPARE(doc.lines.at(name).segments.first().style.width, 2);
        QVERIFY(texts.contains(QStringLiteral("bei Handy Reparatur Service Berlin")));

        const EscPosLine *line = doc.line(QStringLiteral("Displaytausch"));
        QVERIFY(line);
        // The name cell spans six of twelve columns, 288 of 576 dots. Less a margin of 5 dots that
        // leaves room for 23 characters of 12 dots, so the 30 characters break after "(Auftrag:"
        // and " 10023)" continues on the next line at dot 0. The break goes by count and not by
        // word, which is why the leading space survives.
        QCOMPARE(line->segments.first().text, QStringLiteral("Displaytausch (Auftrag: 10023)").left(23));
        const EscPosLine *rest = doc.line(QStringLiteral(" 10023)"));
        QVERIFY(rest);
        QCOMPARE(rest->dot(), 0);
        QCOMPARE(line->segments.last().text, QStringLiteral("10.00€"));

        const EscPosLine *sum = doc.line(QStringLiteral("Summe:"));
        QVERIFY(sum);
        // The label is right-aligned in a cell that ends after ten of the twelve columns: 479 - 5
        // dots of margin - 6 characters * 12 = 402.
        QCOMPARE(sum->dot(), 402);
        QVERIFY(sum->segments.first().style.bold);
        QCOMPARE(sum->segments.last().text, QStringLiteral("15.50€"));
        // The columns are rate, tax, net and gross, in that order.
        QCOMPARE(doc.line(QStringLiteral("19.00%"))->text(), QStringLiteral("19.00% 2.47€ 13.03€ 15.50€"));

        // Transaction times print as ISO text in UTC with milliseconds and a Z, in the small font
        // B. The print time below has a space instead of the T and no zone.
        QCOMPARE(doc.line(QStringLiteral("Transaktionsbeginn: "))->text(),
                 QStringLiteral("Transaktionsbeginn: 2025-03-14T09:05:00.000Z"));
        QCOMPARE(doc.line(QStringLiteral("Transaktionsbeginn: "))->segments.first().style.font, QLatin1Char('B'));
        QVERIFY(texts.contains(QStringLiteral("2025-03-14 09:05:02.123")));
        QVERIFY(texts.contains(QStringLiteral("Steuernummer: 12/345/67890")));
    }

    // The expected texts must equal whole lines, including the two spaces after "Gegeben:". The
    // absent ones are only labels, since EscPosDocument::line also finds a line by part of its
    // text.
    void payments_data()
    {
        QTest::addColumn<QList<ReceiptPayment>>("payments");
        QTest::addColumn<double>("given");
        QTest::addColumn<double>("gross");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("absent");
        const QString cash = ReceiptPayment::cash;
        const QString card = ReceiptPayment::nonCash;
        // Payments of one kind are added up into one line: 10.00 + 5.50 = 15.50, and 20.00 given
        // leaves 4.50 change.
        QTest::newRow("two cash payments")
            << QList<ReceiptPayment>{receiptTestPayment(cash, 10), receiptTestPayment(cash, 5.5)} << 20.0 << 15.5
            << QStringList{QStringLiteral("Bar: 15.50€"), QStringLiteral("Gegeben:  20.00€"),
                           QStringLiteral("Rückgeld: 4.50€")}
            << QStringList{QStringLiteral("Karte:")};
        QTest::newRow("card only") << QList<ReceiptPayment>{receiptTestPayment(card, 15.5)} << 0.0 << 15.5
                                   << QStringList{QStringLiteral("Karte: 15.50€")}
                                   << QStringList{QStringLiteral("Bar:"), QStringLiteral("Gegeben:"),
                                                  QStringLiteral("Rückgeld:")};
        // The given amount covers both kinds of payment, so the card part is taken off before it
        // prints: 50.00 - 30.00 = 20.00 given in cash, and 20.00 - 20.00 = 0.00 change.
        QTest::newRow("card and cash count the cash part")
            << QList<ReceiptPayment>{receiptTestPayment(card, 30), receiptTestPayment(cash, 20)} << 50.0 << 50.0
            << QStringList{QStringLiteral("Bar: 20.00€"), QStringLiteral("Karte: 30.00€"),
                           QStringLiteral("Gegeben:  20.00€"), QStringLiteral("Rückgeld: 0.00€")}
            << QStringList{};
        // A negative cash amount is money paid back, so neither a given amount nor change is
        // printed.
        QTest::newRow("cancellation with cash") << QList<ReceiptPayment>{receiptTestPayment(cash, -15.5)} << 0.0
                                                << -15.5 << QStringList{QStringLiteral("Bar: -15.50€")}
                                                << QStringList{QStringLiteral("Gegeben:"), QStringLiteral("Rückgeld:")};
        // The heading of the payment block stays even when nothing follows it.
        QTest::newRow("no payments") << QList<ReceiptPayment>{} << 0.0 << 15.5
                                     << QStringList{QStringLiteral("Zahlungen:")}
                                     << QStringList{QStringLiteral("Bar:"), QStringLiteral("Karte:"),
                                                    QStringLiteral("Gegeben:")};
        // A given amount below the cash part is raised to it: 0.00 becomes 15.50, so the change is
        // 0.00 and not -15.50.
        QTest::newRow("less given than the cash is no negative change")
            << QList<ReceiptPayment>{receiptTestPayment(cash, 15.5)} << 0.0 << 15.5
            << QStringList{QStringLiteral("Gegeben:  15.50€"), QStringLiteral("Rückgeld: 0.00€")} << QStringList{};
    }

    void payments()
    {
        QFETCH(QList<ReceiptPayment>, payments);
        QFETCH(double, given);
        QFETCH(double, gross);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, absent);
        const EscPosDocument doc = printed(receiptTestReceipt(payments, given, gross));
        const QStringList texts = doc.texts();
        // The failure message lists all decoded lines, because a text can be missing through a
        // difference in spacing alone.
        for (const QString &text : expected)
            QVERIFY2(texts.contains(text), qPrintable(text + QStringLiteral(" missing in\n") + texts.join(u'\n')));
        for (const QString &text : absent)
            QVERIFY2(!doc.line(text), qPrintable(text));
    }

    void charactersOutsideTheCodePagePrintAsQuestionMarks()
    {
        Receipt receipt = receiptTestReceipt({}, 0);
        // The copy of the data is changed and wrapped in a new Receipt, so the lines set here
        // replace the two standard ones.
        ReceiptData data = receipt;
        data.positions = {receiptTestLine(QStringLiteral("ä ß é"), 1),
                          receiptTestLine(QStringLiteral("Hülle 📱 – „Neu“"), 2),
                          receiptTestLine(QStringLiteral("Code\x1bp03"), 3)};
        const EscPosDocument doc = printed(Receipt(data));
        const QStringList texts = doc.texts();
        QVERIFY(doc.line(QStringLiteral("ä ß é")));
        // The emoji takes two UTF-16 units in a QString but must give one question mark, so
        // surrogate pairs have to be encoded together. The dash and the German quotation marks
        // exist in Windows-1252 and stay as they are.
        QVERIFY2(doc.line(QStringLiteral("Hülle ? – „Neu“")), qPrintable(texts.join(u'\n')));
        // A control character in a name never reaches the printer as a command.
        QVERIFY(doc.line(QStringLiteral("Code?p03")));
        // The euro sign has its own byte, 0x80, in Windows-1252. The marks in the next check are
        // replaced by plain ASCII even though the code page has them: apostrophe and acute become
        // ', the guillemet becomes ", the no-break space a space and the bullet a full stop.
        QCOMPARE(escpos::encode1252(QStringLiteral("€")), QByteArray("\x80"));
        QCOMPARE(escpos::encode1252(QStringLiteral("’´»\u00a0•")), QByteArray("''\" ."));
    }

    // An ESC/POS printer obeys an alignment command only at the start of a line. A row therefore
    // has to switch back to left before its first cell and place right-aligned cells by dot
    // position, even when the line before it was aligned right.
    void alignmentIsSentOnlyAtTheStartOfALine()
    {
        escpos::Writer writer;
        writer.selectCodePage();
        writer.line(QStringLiteral("rechts"), escpos::plainRight);
        writer.row({escpos::Cell{6, QStringLiteral("links"), escpos::plain},
                    escpos::Cell{6, QStringLiteral("auch rechts"), escpos::boldRight}});
        writer.line(QStringLiteral("wieder rechts"), escpos::plainRight);
        writer.line(QStringLiteral("mitte"), escpos::plainCentred);
        const EscPosDocument doc = decodeEscPos(writer.document());
        QVERIFY2(doc.problems.isEmpty(), qPrintable(doc.problems.join(u'\n')));
        // A whole line aligned right ends flush at the paper width: 576 - 6 * 12 = 504.
        QCOMPARE(doc.line(QStringLiteral("rechts"))->dot(), 576 - 6 * 12);
        QCOMPARE(doc.line(QStringLiteral("links"))->alignment, QStringLiteral("left"));
        // A cell inside a row keeps a margin of 5 dots from its last dot, 575: with 11 characters
        // the text starts at 575 - 5 - 132 = 438. Using the formula for whole lines here would
        // give 444.
        QCOMPARE(doc.line(QStringLiteral("links"))->segment(QStringLiteral("auch rechts"))->dot, 575 - 5 - 11 * 12);
        QCOMPARE(doc.line(QStringLiteral("wieder rechts"))->alignment, QStringLiteral("right"));
        QCOMPARE(doc.line(QStringLiteral("wieder rechts"))->dot(), 576 - 13 * 12);
        QCOMPARE(doc.line(QStringLiteral("mitte"))->dot(), (576 - 5 * 12) / 2);

        const EscPosDocument receipt =
            printed(receiptTestReceipt({receiptTestPayment(ReceiptPayment::cash, 15.5)}, 20));
        QVERIFY2(receipt.problems.isEmpty(), qPrintable(receipt.problems.join(u'\n')));
    }

    // A cell's first number is its width in twelfths of the paper, here 6 + 2 + 2 + 2 = 12. Text
    // too long for its cell continues in the same cell on the next line, and cells that are
    // already finished stay empty there.
    void cellsAndContinuationRows()
    {
        escpos::Writer writer;
        const QString forty = QStringLiteral("0123456789012345678901234567890123456789");
        writer.row({escpos::Cell{6, forty, escpos::plain}, escpos::Cell{2, QStringLiteral("1.00"), escpos::plainRight},
                    escpos::Cell{2, QStringLiteral("1234.50€"), escpos::plainRight},
                    escpos::Cell{2, QStringLiteral("1.00€"), escpos::plainRight}});
        const EscPosDocument doc = decodeEscPos(writer.document());
        // Two cells overflow but share one continuation line. The first keeps 23 of its 40
        // characters and hands on 17, and the narrow price cell hands on one.
        QCOMPARE(doc.lines.size(), 2);
        QCOMPARE(doc.lines.at(0).segments.first().text, forty.left(23));
        QCOMPARE(doc.lines.at(1).segments.first().text, forty.mid(23));
        // Two columns are 96 dots; less the margin of 5 that fits 7 characters, so "1234.50€"
        // loses its euro sign to the next line. The cell ends at dot 479, which puts the seven
        // characters at 479 - 5 - 84 = 390.
        QCOMPARE(doc.lines.at(0).segment(QStringLiteral("1234.50"))->dot, 479 - 5 - 7 * 12);
        QVERIFY(doc.lines.at(1).segment(QStringLiteral("€")));
    }

    // The order of the closing commands matters: five line feeds, the cut, then the drawer kick.
    // openDrawer is left alone at first, so this also pins that a ReceiptDocument opens the drawer
    // by default.
    void endsWithCutThenKick()
    {
        const Receipt receipt = receiptTestReceipt({receiptTestPayment(ReceiptPayment::cash, 15.5)}, 20);
        ReceiptDocument document;
        document.receipt = receipt;
        document.shop = receiptTestShop();
        document.printedAt = QDateTime::currentDateTime();
        const QByteArray withKick = generateReceipt(document);
        // In these literals t, V and p may follow a hex escape directly because they are not hex
        // digits. The letter d would be read as part of the escape, which is why the feed command
        // further down is written as \x64.
        QVERIFY(withKick.startsWith(QByteArray("\x1c.\x1bt\x10", 5)));
        QVERIFY(withKick.endsWith(QByteArray("\n\n\n\n\n\x1dV0\x1bp03\xfa")));
        document.openDrawer = false;
        QVERIFY(generateReceipt(document).endsWith(QByteArray("\x1dV0")));
        // Without a logo the receipt starts with the code page and a feed.
        QVERIFY(generateReceipt(document).startsWith(QByteArray("\x1c.\x1bt\x10\x1b\x64\x01", 8)));
    }

    // A copy of a cancellation carries both marks, the copy mark directly above the cancellation
    // mark. A receipt without an end time says so in words instead of leaving the line out,
    // whereas an empty tax number drops its line altogether.
    void copyAndCancellationMarks()
    {
        ReceiptData data = receiptTestReceipt({}, 0);
        data.receiptType = Receipt::annulationType;
        data.annulationReference = QStringLiteral("R-0999");
        data.timeEnd.reset();
        const QStringList texts = printed(Receipt(data), true).texts();
        const qsizetype copy = texts.indexOf(QStringLiteral("** Belegkopie **"));
        QVERIFY(copy >= 0);
        QCOMPARE(texts.indexOf(QStringLiteral("** Storno (Beleg: R-0999) **")), copy + 1);
        QVERIFY(texts.contains(QStringLiteral("Transaktionsende: Nicht beendet")));

        Shop shop = receiptTestShop();
        shop.vatNumber.clear();
        QVERIFY(!printed(Receipt(data), false, true, shop).line(QStringLiteral("Steuernummer")));
    }

    void shopNameWrapping_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("two pieces") << QStringLiteral("Handy Reparatur Service Berlin")
                                    << QStringList{QStringLiteral("Handy Reparatur"), QStringLiteral("Service Berlin")};
        QTest::newRow("long word whole") << QStringLiteral("Reparaturwerkstatt")
                                         << QStringList{QStringLiteral("Reparaturwerkstatt")};
        QTest::newRow("fifteen characters")
            << QStringLiteral("A B C D E F G H") << QStringList{QStringLiteral("A B C D E F G H")};
        QTest::newRow("breaks before I") << QStringLiteral("A B C D E F G H I")
                                         << QStringList{QStringLiteral("A B C D E F G H"), QStringLiteral("I")};
    }

    void shopNameWrapping()
    {
        QFETCH(QString, name);
        QFETCH(QStringList, pieces);
        QCOMPARE(shopNamePieces(name), pieces);
    }

    void qrCodeImageDecodesToItsData()
    {
        const Receipt receipt = receiptTestReceipt({receiptTestPayment(ReceiptPayment::cash, 15.5)}, 20);
        const EscPosDocument doc = printed(receipt);
        QCOMPARE(doc.images.size(), 1);
        const EscPosImage &image = doc.images.first();
        QCOMPARE(image.width, 400);
        // Images are sent in bands of 24 dots. 400 dots need 17 bands, 408 dots in all, so the
        // last 8 rows lie below the symbol and must be blank.
        QCOMPARE(image.height, 17 * 24);
        QCOMPARE(image.alignment, QStringLiteral("centre"));
        // Sample the printed modules and compare them with the symbol the encoder makes of the data.
        const QByteArray data = receipt.qrCodeData.toUtf8();
        // Version 0 lets the encoder choose the smallest symbol that holds the data. The error
        // correction level has to match the one used for printing, or the two symbols would
        // differ.
        QRcode *code = QRcode_encodeData(int(data.size()), reinterpret_cast<const unsigned char *>(data.constData()), 0,
                                         QR_ECLEVEL_M);
        QVERIFY(code);
        const int modules = code->width;
        for (int row = 0; row < modules; ++row)
            for (int column = 0; column < modules; ++column) {
                // This is the middle of a module when the symbol is stretched over the full 400
                // dots without a border. With 37 modules a module is about 10.8 dots wide, and
                // column 0 is sampled at 200 / 37 = 5. Sampling the middle keeps rounding at the
                // module edges from mattering.
                const int x = (column * 400 + 200) / modules;
                const int y = (row * 400 + 200) / modules;
                // In libqrencode's data, one byte per module, the lowest bit tells whether the
                // module is black; the other bits describe its role and have to be masked out.
                QCOMPARE(image.dot(x, y), (code->data[row * modules + column] & 1) != 0);
            }
        QRcode_free(code);
        for (int y = 400; y < image.height; ++y)
            QVERIFY(!image.dot(200, y));
    }

    void ditheringGivesBlackAndWhite()
    {
        QImage grey(4, 2, QImage::Format_RGB32);
        grey.fill(QColor(200, 200, 200));
        const QImage dithered = floydSteinbergDither(grey);
        QCOMPARE(dithered.size(), grey.size());
        // Only the first pixel has a predictable colour at a glance, since no neighbour has passed
        // an error on to it: 200 is nearer to 255 than to 0. The others are only required to be
        // fully black or fully white, and opaque.
        QCOMPARE(dithered.pixel(0, 0), qRgba(255, 255, 255, 255));
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x) {
                const QRgb pixel = dithered.pixel(x, y);
                QVERIFY(qRed(pixel) == 0 || qRed(pixel) == 255);
                QCOMPARE(qAlpha(pixel), 255);
            }
    }

    // The 200 by 100 logo is scaled by 1.92 to 384 by 192, keeping its proportions. 192 dots would
    // fill eight bands of 24 exactly, but the image has a ninth, so row 191 is the last black one
    // and row 192 is already blank. The logo comes first, before the QR code image.
    void logoPrintsAtItsScaledSize()
    {
        QImage logo(200, 100, QImage::Format_RGB32);
        logo.fill(Qt::black);
        ReceiptDocument document;
        document.receipt = receiptTestReceipt({}, 0);
        document.shop = receiptTestShop();
        document.logo = logo;
        document.printedAt = QDateTime::currentDateTime();
        const EscPosDocument doc = decodeEscPos(generateReceipt(document));
        QCOMPARE(doc.images.size(), 2);
        QCOMPARE(doc.images.first().width, 384);
        QCOMPARE(doc.images.first().height, 9 * 24);
        QVERIFY(doc.images.first().dot(0, 191));
        QVERIFY(!doc.images.first().dot(0, 192));
    }

    void dailyClosingReport()
    {
        // The vat field holds an amount and not a rate; the printed rate comes from the id, with
        // id 6 giving 0.00%. Each row prints rate, vat, excl_vat and incl_vat in the order of the
        // array, without merging rows of the same rate.
        const nlohmann::ordered_json vat = nlohmann::ordered_json::array(
            {{{"vat_definition_export_id", 11}, {"vat", 19.0}, {"excl_vat", 100.0}, {"incl_vat", 119.0}},
             {{"vat_definition_export_id", 1}, {"vat", 1.9}, {"excl_vat", 10.0}, {"incl_vat", 11.9}},
             {{"vat_definition_export_id", 12}, {"vat", 0.7}, {"excl_vat", 10.0}, {"incl_vat", 10.7}},
             {{"vat_definition_export_id", 2}, {"vat", 0.35}, {"excl_vat", 5.0}, {"incl_vat", 5.35}},
             {{"vat_definition_export_id", 6}, {"vat", 0}, {"excl_vat", 5.0}, {"incl_vat", 5.0}}});
        // The reason is present but empty, which still prints its heading. Only a missing reason
        // leaves the heading out, as the test without fiscal data shows.
        const EscPosDocument doc = decodeEscPos(generateDailyClosingReceipt(closingWith(vat, QString())));
        QVERIFY2(doc.problems.isEmpty(), qPrintable(doc.problems.join(u'\n')));
        const QStringList texts = doc.texts();
        QCOMPARE(doc.lines.first().text(), QStringLiteral("Tagesabschluss"));
        // Both in the shop's local time (the tests run in Europe/Berlin, UTC+1 in March), as a person reads them.
        QCOMPARE(texts.mid(1, 2), (QStringList{QStringLiteral("Tagesbeginn: 14.03.2025 08:00"),
                                               QStringLiteral("Tagesende: 14.03.2025 19:05")}));
        QVERIFY(texts.contains(QStringLiteral("Differenz: -2.50€")));
        QVERIFY(texts.contains(QStringLiteral("Grund für Differenz: ")) ||
                texts.contains(QStringLiteral("Grund für Differenz:")));
        QVERIFY(texts.contains(QStringLiteral("Umsatz Karte: 80.25€")));
        const qsizetype header = texts.indexOf(QStringLiteral("ID: MwSt. exkl. inkl."));
        QVERIFY(header > 0);
        // The export's ids 1 and 2 are today's regular and reduced rate, 11 and 12 the same rates under
        // their historical ids.
        QCOMPARE(texts.mid(header + 1, 5),
                 (QStringList{QStringLiteral("19.00% 19.00€ 100.00€ 119.00€"),
                              QStringLiteral("19.00% 1.90€ 10.00€ 11.90€"), QStringLiteral("7.00% 0.70€ 10.00€ 10.70€"),
                              QStringLiteral("7.00% 0.35€ 5.00€ 5.35€"), QStringLiteral("0.00% 0.00€ 5.00€ 5.00€")}));
        QCOMPARE(texts.last(), QStringLiteral("Tagesabschluss durchgeführt von: Jana Kühn"));
        QVERIFY(!doc.events.join(u',').contains(QStringLiteral("kick")));
    }

    // Missing fiscal data is allowed: the section by tax rate is left out and the rest of the
    // report prints as usual. The events at the end show the card sales line, a feed, the line
    // naming the user, a feed of two, then the five line feeds and the cut.
    void dailyClosingWithoutFiscalData()
    {
        const EscPosDocument doc = decodeEscPos(generateDailyClosingReceipt(closingWith(std::nullopt)));
        const QStringList texts = doc.texts();
        QVERIFY(!doc.line(QStringLiteral("Umsatz nach Steuersatz:")));
        QVERIFY(!doc.line(QStringLiteral("Grund für Differenz")));
        QCOMPARE(texts.at(texts.size() - 2), QStringLiteral("Umsatz Karte: 80.25€"));
        QVERIFY2(doc.events.join(u',').endsWith(QStringLiteral("line,feed 1,line,feed 2,line,line,line,line,line,cut")),
                 qPrintable(doc.events.join(u',')));
    }

    // Unusable fiscal data must stop the report with an exception instead of printing it with a
    // gap. The type matters: nlohmann's own exceptions derive from std::exception and not from
    // std::runtime_error, so one that merely escaped from the JSON access would fail this test.
    void dailyClosingWithBrokenFiscalDataPrintsNothing()
    {
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, generateDailyClosingReceipt(
                                                         closingWith(nlohmann::ordered_json::array({{{"vat", "x"}}}))));
        // The second case is well-formed JSON whose list of business cases is empty, so no entry
        // has amounts per tax id.
        DailyClosingData data = closingWith(std::nullopt);
        data.dsfinvkData =
            RawRecord::fromJson({{"cash_statement", {{"business_cases", nlohmann::ordered_json::array()}}}});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, generateDailyClosingReceipt(DailyClosing(data)));
    }

    // Unlike a receipt, whose QR code is sent as an image, this one lets the printer draw the code
    // itself. Size, error correction and data have to be sent before the print command, hence the
    // check for the unbroken sequence C, E, P, Q.
    void testReceiptPrintsItsOwnQrCodeAndKicks()
    {
        const QByteArray bytes = testReceipt();
        const EscPosDocument doc = decodeEscPos(bytes);
        QVERIFY2(doc.problems.isEmpty(), qPrintable(doc.problems.join(u'\n')));
        QCOMPARE(doc.lines.first().text(), QStringLiteral("Morvantis"));
        QCOMPARE(doc.lines.first().segments.first().style.width, 2);
        QCOMPARE(doc.lines.first().alignment, QStringLiteral("left"));
        QVERIFY(doc.qrData.startsWith("https://"));
        QVERIFY(doc.events.join(u',').contains(QStringLiteral("qr C,qr E,qr P,qr Q")));
        QVERIFY(bytes.endsWith(QByteArray("\x1dV0\x1bp03\xfa")));
    }
};

MORVANTIS_TEST(ReceiptDocumentTest)
#include "receipt_document_test.moc"
