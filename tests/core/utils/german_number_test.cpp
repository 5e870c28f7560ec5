#include <cmath>
#include <limits>

#include <QRandomGenerator>
#include <QTest>

#include "core/utils/german_number.h"
#include "support/test_main.h"

class GermanNumberTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatsAmounts_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::newRow("no thousands separator") << 1234.5 << QStringLiteral("1234,50 €");
        QTest::newRow("half cent rounds away from zero") << 1.005 << QStringLiteral("1,01 €");
        QTest::newRow("negative half cent") << -2.675 << QStringLiteral("-2,68 €");
        QTest::newRow("negative zero") << -0.001 << QStringLiteral("0,00 €");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0,00 €");
    }
    void formatsAmounts()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QCOMPARE(formatAmount(amount), text);
    }

    void parsesGermanInput_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");
        QTest::newRow("grouped with comma") << QStringLiteral("1.234,56") << true << 1234.56;
        QTest::newRow("comma") << QStringLiteral("1234,56") << true << 1234.56;
        QTest::newRow("point") << QStringLiteral("1234.56") << true << 1234.56;
        QTest::newRow("comma only") << QStringLiteral("1,5") << true << 1.5;
        QTest::newRow("with euro sign") << QStringLiteral("12,50 €") << true << 12.5;
        QTest::newRow("negative") << QStringLiteral("-3,2") << true << -3.2;
        QTest::newRow("one thousands group") << QStringLiteral("1.500") << true << 1500.0;
        QTest::newRow("several thousands groups") << QStringLiteral("1.234.567") << true << 1234567.0;
        // A group that starts with 0 is no thousands group: the point is a decimal point.
        QTest::newRow("zero point five hundred") << QStringLiteral("0.500") << true << 0.5;
        QTest::newRow("zero point zero fifty") << QStringLiteral("0.050") << true << 0.05;
        QTest::newRow("zero point zero zero one") << QStringLiteral("0.001") << true << 0.001;
        QTest::newRow("leading zero before a group") << QStringLiteral("080.000") << true << 80.0;
        QTest::newRow("negative zero point five") << QStringLiteral("-0.500") << true << -0.5;
        QTest::newRow("a point before two digits") << QStringLiteral("12.50") << true << 12.5;
        QTest::newRow("a group of two") << QStringLiteral("1.23.456") << false << 0.0;
        QTest::newRow("an exponent") << QStringLiteral("1e3") << false << 0.0;
        QTest::newRow("mixed separators") << QStringLiteral("1,2.3") << false << 0.0;
        QTest::newRow("letters") << QStringLiteral("abc") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
    }
    void parsesGermanInput()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, value);
        const std::optional<double> parsed = parseGermanNumber(text);
        QCOMPARE(parsed.has_value(), readable);
        if (readable)
            QCOMPARE(*parsed, value);
    }

    // Money is typed in whole cents: a third decimal other than zero is refused, not rounded away.
    void readsAmountsInWholeCents_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");
        QTest::newRow("two decimals") << QStringLiteral("100,50") << true << 100.5;
        QTest::newRow("grouped") << QStringLiteral("1.234,56") << true << 1234.56;
        QTest::newRow("trailing zeros") << QStringLiteral("12,500") << true << 12.5;
        QTest::newRow("a point") << QStringLiteral("0.07") << true << 0.07;
        QTest::newRow("negative") << QStringLiteral("-20,05") << true << -20.05;
        QTest::newRow("whole") << QStringLiteral("100") << true << 100.0;
        QTest::newRow("a fraction of a cent") << QStringLiteral("100,006334131") << false << 0.0;
        QTest::newRow("a tenth of a cent") << QStringLiteral("0,001") << false << 0.0;
        QTest::newRow("a point and three decimals") << QStringLiteral("1.2345") << false << 0.0;
        QTest::newRow("half a euro with a point") << QStringLiteral("0.500") << true << 0.5;
        QTest::newRow("five cents with a point") << QStringLiteral("0.050") << true << 0.05;
        QTest::newRow("a tenth of a cent with a point") << QStringLiteral("0.001") << false << 0.0;
        QTest::newRow("a thousands group") << QStringLiteral("1.500") << true << 1500.0;
        QTest::newRow("letters") << QStringLiteral("zehn") << false << 0.0;
    }
    void readsAmountsInWholeCents()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, value);
        const std::optional<double> parsed = parseGermanAmount(text);
        QCOMPARE(parsed.has_value(), readable);
        if (readable)
            QCOMPARE(*parsed, value);
    }

    void readsNumbersStoredAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<double>("value");
        QTest::newRow("the backend's point") << QStringLiteral("150.500") << true << 150.5;
        QTest::newRow("whole number") << QStringLiteral("150") << true << 150.0;
        QTest::newRow("German decimal comma") << QStringLiteral("12,500") << true << 12.5;
        QTest::newRow("German one") << QStringLiteral("1,000") << true << 1.0;
        QTest::newRow("German grouped") << QStringLiteral("1.234,56") << true << 1234.56;
        QTest::newRow("blanks around") << QStringLiteral(" 12,5 ") << true << 12.5;
        QTest::newRow("word") << QStringLiteral("zwölf") << false << 0.0;
        QTest::newRow("empty") << QString() << false << 0.0;
    }
    void readsNumbersStoredAsText()
    {
        QFETCH(QString, text);
        QFETCH(bool, readable);
        QFETCH(double, value);
        const std::optional<double> parsed = parseStoredNumber(text);
        QCOMPARE(parsed.has_value(), readable);
        if (readable)
            QCOMPARE(*parsed, value);
    }

    // Cents round as on paper, halves away from zero, even where the stored double lies just below a
    // half: the way through a decimal text of six places decides those, and nothing else may differ.
    void roundsToCentsAsOnPaper_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<double>("rounded");
        QTest::newRow("stored below a half") << 1.005 << 1.01;
        QTest::newRow("negative below a half") << -1.005 << -1.01;
        QTest::newRow("another below a half") << 2.675 << 2.68;
        QTest::newRow("a half cent") << 0.285 << 0.29;
        QTest::newRow("within a millionth below a half") << 0.0049999995 << 0.01;
        QTest::newRow("negative within a millionth") << -0.0049999995 << -0.01;
        QTest::newRow("a hundred-thousandth below a half") << 0.00499999 << 0.0;
        QTest::newRow("just above a half") << 0.0050000001 << 0.01;
        QTest::newRow("whole cents") << 19.99 << 19.99;
        QTest::newRow("the till's limit") << 999999.99 << 999999.99;
        QTest::newRow("beyond the fast range") << 30000000.005 << 30000000.01;
        QTest::newRow("zero") << 0.0 << 0.0;
    }
    void roundsToCentsAsOnPaper()
    {
        QFETCH(double, amount);
        QFETCH(double, rounded);
        QCOMPARE(roundToCents(amount), rounded);
        QCOMPARE(roundToCents(amount), byText(amount));
    }

    // Amounts of any size, most a hair from a half cent, round exactly as through the decimal text.
    void roundsToCentsAsThroughText()
    {
        for (const quint32 seed : {1u, 2u, 3u}) {
            QRandomGenerator random(seed);
            for (int i = 0; i < 200000; ++i) {
                const double cents = double(random.bounded(2000000000)) * (random.bounded(2) ? 1 : -1);
                double amount = 0;
                switch (random.bounded(4)) {
                case 0: // uniform
                    amount = (cents + random.generateDouble()) / 100.0;
                    break;
                case 1: // near a half cent
                    amount = (cents + 0.5 + (random.generateDouble() - 0.5) * 6e-6) / 100.0;
                    break;
                case 2: // small amounts near a half cent
                    amount = (std::fmod(cents, 10000.0) + 0.5 + (random.generateDouble() - 0.5) * 6e-6) / 100.0;
                    break;
                default: // typed prices and their multiples
                    amount = double(qint64(cents) % 100000) / 100.0 * double(random.bounded(1, 100));
                    break;
                }
                const double expected = byText(amount);
                const double actual = roundToCents(amount);
                if (actual != expected)
                    QFAIL(qPrintable(QStringLiteral("seed %1, step %2: %3 rounded to %4, on paper %5")
                                         .arg(seed)
                                         .arg(i)
                                         .arg(amount, 0, 'g', 17)
                                         .arg(actual, 0, 'g', 17)
                                         .arg(expected, 0, 'g', 17)));
            }
        }
        QCOMPARE(std::isnan(roundToCents(std::numeric_limits<double>::quiet_NaN())), true);
        QCOMPARE(roundToCents(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    }

private:
    // Rounding on paper: the cents as a decimal text of six places, then halves away from zero.
    static double byText(double amount)
    {
        return std::round(QString::number(amount * 100.0, 'f', 6).toDouble()) / 100.0;
    }
};

MORVANTIS_GUILESS_TEST(GermanNumberTest)
#include "german_number_test.moc"
