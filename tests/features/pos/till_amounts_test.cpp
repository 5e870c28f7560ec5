// The till's cents at the extremes: conversion from euros and receipt totals refuse instead of
// wrapping, and the limit of one line and of a receipt.

#include <limits>
#include <nlohmann/json.hpp>
#include <random>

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

// What a whole number of cents reads as in the backend's JSON, written from the digits rather than
// through a double: 12474830 is "124748.3", 1500 is "15.0", -5 is "-0.05".
QByteArray centsAsJson(qint64 cents)
{
    const qint64 whole = std::abs(cents);
    std::string text = (cents < 0 ? "-" : "") + std::to_string(whole / 100) + '.';
    const qint64 fraction = whole % 100;
    if (fraction == 0)
        return QByteArray::fromStdString(text + '0');
    text += char('0' + fraction / 10);
    if (fraction % 10 != 0)
        text += char('0' + fraction % 10);
    return QByteArray::fromStdString(text);
}

QByteArray asJson(double euros)
{
    return QByteArray::fromStdString(nlohmann::ordered_json(euros).dump());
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

    // The backend compares the receipt's gross with its payments as the numbers in the JSON text.
    void theWireGrossIsTheSumInWholeCents_data()
    {
        QTest::addColumn<QList<double>>("lines");
        QTest::addColumn<QByteArray>("gross");
        QTest::newRow("ten and twenty cents") << QList<double>{0.1, 0.2} << QByteArray("0.3");
        QTest::newRow("three lines whose doubles add up past the cent")
            << QList<double>{97451.8, 10994.91, 2210.22} << QByteArray("110656.93");
        QTest::newRow("a sale and its return") << QList<double>{19.99, -19.99, 0.01} << QByteArray("0.01");
        QTest::newRow("whole euros") << QList<double>{10, 5} << QByteArray("15.0");
    }
    void theWireGrossIsTheSumInWholeCents()
    {
        QFETCH(QList<double>, lines);
        QFETCH(QByteArray, gross);
        QList<ReceiptPosition> cart;
        for (qsizetype i = 0; i < lines.size(); ++i)
            cart.append(amountsLine(lines.at(i), i % 2 ? 7 : 19));
        const WireFigures figures = wireFigures(cart);
        QCOMPARE(asJson(figures.gross), gross);
        QCOMPARE(asJson(figures.gross), centsAsJson(receiptTotals(cart).gross));
    }

    // Random carts of two to twelve lines at three rates: the gross sent, each rate's gross, and the
    // payment of the whole sum read the same in the JSON text; net and tax add up to the gross.
    void randomCartsSendTheGrossTheyArePaid()
    {
        std::mt19937_64 random(78);
        std::uniform_int_distribution<qint64> price(-5'000'00, 200'000'00);
        std::uniform_int_distribution<int> lineCount(2, 12);
        std::uniform_int_distribution<int> rateIndex(0, 2);
        const std::array rates{19.0, 7.0, 0.0};
        for (int run = 0; run < 20'000; ++run) {
            QList<ReceiptPosition> cart;
            const int count = lineCount(random);
            for (int i = 0; i < count; ++i)
                cart.append(amountsLine(toEuros(price(random)), rates.at(rateIndex(random))));
            const ReceiptTotals totals = receiptTotals(cart);
            const WireFigures figures = wireFigures(cart);
            const QByteArray paid = asJson(toEuros(toCents(toEuros(totals.gross))));
            QCOMPARE(asJson(figures.gross), centsAsJson(totals.gross));
            QCOMPARE(asJson(figures.gross), paid);
            QCOMPARE(figures.rates.size(), totals.rates.size());
            for (qsizetype i = 0; i < totals.rates.size(); ++i)
                QCOMPARE(asJson(figures.rates.at(i).gross), centsAsJson(totals.rates.at(i).gross));
            QVERIFY(std::abs(figures.net + figures.tax - figures.gross) < 1e-6);
        }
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
