// The till's cents at the extremes: conversion from euros and receipt totals refuse instead of
// wrapping, and the limit of one line and of a receipt.

#include <limits>

#include <QTest>

#include "features/pos/blocs/till_amounts.h"
#include "support/test_main.h"

using namespace till_amounts;

namespace {

ReceiptPosition amountsLine(double total, double taxRate = 19)
{
    ReceiptPosition line;
    line.quantity = 1;
    line.name = QStringLiteral("Reparatur");
    line.unitPrice = total;
    line.totalPrice = total;
    line.taxRate = taxRate;
    return line;
}

} // namespace

class TillAmountsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eurosToCents_data()
    {
        QTest::addColumn<double>("euros");
        QTest::addColumn<std::optional<qint64>>("cents");
        QTest::newRow("the limit") << 999999.99 << std::optional<qint64>(99999999);
        QTest::newRow("half a cent rounds away from zero") << -0.005 << std::optional<qint64>(-1);
        QTest::newRow("the largest exact amount") << 90071992547409.92 << std::optional<qint64>(9007199254740992);
        QTest::newRow("beyond exact cents") << 1e14 << std::optional<qint64>();
        QTest::newRow("beyond 64 bits") << 1e300 << std::optional<qint64>();
        QTest::newRow("minus beyond 64 bits") << -1e19 << std::optional<qint64>();
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::optional<qint64>();
        QTest::newRow("no number") << std::numeric_limits<double>::quiet_NaN() << std::optional<qint64>();
    }
    void eurosToCents()
    {
        QFETCH(double, euros);
        QFETCH(std::optional<qint64>, cents);
        QCOMPARE(checkedCents(euros), cents);
        if (cents)
            QCOMPARE(toCents(euros), *cents);
        else
            QVERIFY_THROWS_EXCEPTION(AmountOutOfRange, toCents(euros));
    }

    void sumsRefuseInsteadOfWrapping()
    {
        constexpr qint64 most = std::numeric_limits<qint64>::max();
        constexpr qint64 least = std::numeric_limits<qint64>::min();
        QCOMPARE(addCents(most, 1), std::nullopt);
        QCOMPARE(addCents(least, -1), std::nullopt);
        QCOMPARE(addCents(most, least), std::optional<qint64>(-1));
        QCOMPARE(subtractCents(0, least), std::nullopt);
        QCOMPARE(subtractCents(least, 1), std::nullopt);
        QCOMPARE(subtractCents(-1, least), std::optional<qint64>(most));
    }

    // 1025 lines of 2^53 cents each pass 64 bits: the totals refuse rather than wrap to a negative sum.
    void receiptTotalsRefuseAnOverflowingCart()
    {
        const QList<ReceiptPosition> cart(1025, amountsLine(90071992547409.92));
        QVERIFY_THROWS_EXCEPTION(AmountOutOfRange, receiptTotals(cart));
        QVERIFY_THROWS_EXCEPTION(AmountOutOfRange, receiptTotals({amountsLine(1e300)}));
        QVERIFY_THROWS_EXCEPTION(AmountOutOfRange, receiptTotals({amountsLine(10, -100)}));
        const ReceiptTotals within = receiptTotals({amountsLine(999999.99), amountsLine(-999999.99, 7)});
        QCOMPARE(within.gross, 0);
        QCOMPARE(within.rates.at(0).tax, 15966386); // 99999999 × 19 / 119, rounded
    }

    void cartsAgainstTheLimit_data()
    {
        QTest::addColumn<QList<double>>("lines");
        QTest::addColumn<bool>("within");
        QTest::newRow("empty") << QList<double>{} << true;
        QTest::newRow("one line at the limit") << QList<double>{999999.99} << true;
        QTest::newRow("one line a cent above") << QList<double>{1000000.0} << false;
        QTest::newRow("a return at the limit") << QList<double>{-999999.99} << true;
        QTest::newRow("two lines above it together") << QList<double>{600000.0, 400000.0} << false;
        QTest::newRow("a sale and its return") << QList<double>{999999.99, -999999.99} << true;
        QTest::newRow("beyond 64 bits") << QList<double>{1e300} << false;
    }
    void cartsAgainstTheLimit()
    {
        QFETCH(QList<double>, lines);
        QFETCH(bool, within);
        QList<ReceiptPosition> cart;
        for (const double total : std::as_const(lines))
            cart.append(amountsLine(total));
        QCOMPARE(cartWithinLimit(cart), within);
    }

    void aLineAboveTheLimitIsRefusedByItsUnitPrice()
    {
        ReceiptPosition line = amountsLine(0);
        line.unitPrice = 2000000;
        line.quantity = 0;
        QVERIFY(!cartWithinLimit({line}));
    }
};

MORVANTIS_GUILESS_TEST(TillAmountsTest)
#include "till_amounts_test.moc"
