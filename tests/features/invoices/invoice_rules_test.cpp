// The line and till rules of invoices: the index of a new line, what the till is asked for and which
// payment closes the invoice.

#include <QTest>

#include "features/invoices/blocs/invoice_rules.h"
#include "invoice_test_fakes.h"
#include "support/test_main.h"

using namespace invoice_rules;

// The methods ending in _data fill a table, and QTest runs the slot of the same name without that
// ending once per row, so the two names have to stay in step. The rule functions are called
// directly, without a bloc, repository or widget.
class InvoiceRulesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows rule out shortcuts. With 20 removed, counting the lines would give 30, which is
    // already taken, while the highest index plus ten gives 40. In the unsorted row the last
    // element plus ten would give 20 instead of 60.
    void aNewLineGoesAboveTheHighestIndex_data()
    {
        QTest::addColumn<QList<int>>("indices");
        QTest::addColumn<int>("expected");
        QTest::newRow("first line") << QList<int>{} << 10;
        QTest::newRow("three lines") << QList<int>{10, 20, 30} << 40;
        QTest::newRow("20 removed from 10, 20, 30") << QList<int>{10, 30} << 40;
        QTest::newRow("unsorted") << QList<int>{50, 10} << 60;
    }

    void aNewLineGoesAboveTheHighestIndex()
    {
        QFETCH(QList<int>, indices);
        QFETCH(int, expected);
        QList<InvoicePosition> positions;
        for (int index : indices)
            positions << invoiceTestLine(index, 1, 1);
        QCOMPARE(nextPositionIndex(positions), expected);
    }

    void tillLinesArePricedAtTheLinesOwnGross_data()
    {
        // Each row must stream its values in column order and in exactly the column's type,
        // because QTest checks the type of what is streamed. That is why the numbers are written
        // as 50.0 and the rates as explicit std::optional<double>.
        QTest::addColumn<bool>("b2b");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("gross");
        QTest::addColumn<std::optional<double>>("rate");
        QTest::addColumn<double>("unit");
        // Net 50 plus 19 % would be 59.5, so 60 can only come from the line's own gross price.
        QTest::newRow("private line: its gross price") << false << 50.0 << 60.0 << std::optional<double>(19) << 60.0;
        // Here the gross of 60 has to be ignored: 100 * 1.19 = 119.
        QTest::newRow("business line: net plus tax") << true << 100.0 << 60.0 << std::optional<double>(19) << 119.0;
        QTest::newRow("business line at 7 %") << true << 10.0 << 0.0 << std::optional<double>(7) << 10.7;
        QTest::newRow("business line without tax counts 19 %")
            << true << 10.0 << 0.0 << std::optional<double>() << 11.9;
    }

    void tillLinesArePricedAtTheLinesOwnGross()
    {
        QFETCH(bool, b2b);
        QFETCH(double, net);
        QFETCH(double, gross);
        QFETCH(std::optional<double>, rate);
        QFETCH(double, unit);
        Invoice invoice = invoiceTestInvoice(QStringLiteral("RE-1"), 0, 0, Invoice::openStatus);
        invoice.b2b = b2b;
        // The helper derives a net price from the gross one, so the row's net value has to be
        // written after this call or it would be lost.
        InvoicePosition line = invoiceTestLine(10, 2, gross, rate);
        line.priceB2bNet = net;
        invoice.positions = {line};
        const QList<ReceiptPosition> lines = tillLinesFor(invoice);
        QCOMPARE(lines.size(), 1);
        QCOMPARE(lines.first().unitPrice, unit);
        // The total is rounded to whole cents, as in 10.7 * 2 = 21.4, so that a binary remainder
        // of the product does not count.
        QCOMPARE(lines.first().totalPrice, std::round(unit * 2 * 100) / 100);
        QCOMPARE(lines.first().quantity, 2.0);
        QCOMPARE(lines.first().taxRate, rate.value_or(19));
        QCOMPARE(lines.first().reference, QStringLiteral("RE-1"));
        QCOMPARE(lines.first().referenceDomain, ReferenceDomain::invoice);
        QVERIFY(lines.first().individualParts.isEmpty());
    }

    void tillResultsBecomePaymentsCardFirstClosingOnlyOnTheLast_data()
    {
        QTest::addColumn<double>("cash");
        QTest::addColumn<double>("card");
        QTest::addColumn<double>("open");
        QTest::addColumn<QStringList>("expected");
        // Card 30 plus cash 20 reach the open 50. The card payment comes first and leaves the
        // invoice open, and the cash payment completes the sum and closes it.
        QTest::newRow("card and cash cover")
            << 20.0 << 30.0 << 50.0 << QStringList{QStringLiteral("Karte 30 open"), QStringLiteral("Bar 20 close")};
        QTest::newRow("cash only") << 50.0 << 0.0 << 50.0 << QStringList{QStringLiteral("Bar 50 close")};
        // Being the last payment is not enough to close: 10 of 50 leaves the invoice open.
        QTest::newRow("card short of the open amount")
            << 0.0 << 10.0 << 50.0 << QStringList{QStringLiteral("Karte 10 open")};
        // In doubles 0.1 + 0.2 is not exactly 0.3, so a plain test for equality would leave this
        // invoice open.
        QTest::newRow("cents add up") << 0.1 << 0.2 << 0.3
                                      << QStringList{QStringLiteral("Karte 0.2 open"), QStringLiteral("Bar 0.1 close")};
        QTest::newRow("nothing paid") << 0.0 << 0.0 << 50.0 << QStringList{};
    }

    void tillResultsBecomePaymentsCardFirstClosingOnlyOnTheLast()
    {
        QFETCH(double, cash);
        QFETCH(double, card);
        QFETCH(double, open);
        QFETCH(QStringList, expected);
        const QDateTime now(QDate(2025, 3, 13), QTime(12, 0));
        QStringList made;
        for (const add_invoice::AddInvoicePayment &payment : tillPaymentsFor(cash, card, open, now)) {
            // arg() writes a double in its short form, 30.0 as 30 and 0.2 as 0.2, which is how the
            // expected texts are spelled.
            made << QStringLiteral("%1 %2 %3")
                        .arg(payment.payment.paymentMethod.value_or(QString()))
                        .arg(payment.payment.amount)
                        .arg(payment.close ? QStringLiteral("close") : QStringLiteral("open"));
            QCOMPARE(payment.payment.date, now);
            QVERIFY(payment.payment.invoicePaymentId.isEmpty());
            QVERIFY(!payment.payment.referenceDomain);
        }
        QCOMPARE(made, expected);
    }

    void piecesOnOtherLinesAreKnown()
    {
        Part display;
        display.partNumber = QStringLiteral("DSP");
        InvoicePosition first = invoiceTestLine(10, 2, 1);
        first.positionParts = {invoiceTestPiece(display, QStringLiteral("A")),
                               invoiceTestPiece(display, QStringLiteral("B"))};
        InvoicePosition second = invoiceTestLine(20, 1, 1);
        second.positionParts = {invoiceTestPiece(display, QStringLiteral("C"))};
        // The parentheses around the expected list keep the preprocessor from splitting the
        // macro's arguments at the commas inside the braces.
        QCOMPARE(shortIdsOnLines({first, second}, std::nullopt),
                 (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}));
        // The second argument is a place in the list, not a line index: 0 leaves out the first
        // line, whose index is 10, so A and B go and C stays.
        QCOMPARE(shortIdsOnLines({first, second}, 0), QStringList{QStringLiteral("C")});
    }
};

// The moc include below is needed because a Q_OBJECT class is defined in this .cpp; without it the
// class would lack its meta object code.
MORVANTIS_GUILESS_TEST(InvoiceRulesTest)
#include "invoice_rules_test.moc"
