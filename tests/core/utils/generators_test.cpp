#include <stdexcept>

#include <QSet>
#include <QTest>

#include "core/utils/generators.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

class GeneratorsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jobPinHasTheDigitCountAndOnlyDigitsOneToEight_data()
    {
        QTest::addColumn<int>("digits");
        QTest::newRow("single digit") << 1;
        QTest::newRow("outside workshop PIN") << 6;
        QTest::newRow("business access code") << 8;
        QTest::newRow("largest count") << 18;
    }
    void jobPinHasTheDigitCountAndOnlyDigitsOneToEight()
    {
        QFETCH(int, digits);
        QSet<QChar> seen;
        for (int draw = 0; draw < 300; ++draw) {
            const QString pin = QString::number(generateJobPin(digits));
            QCOMPARE(pin.size(), digits);
            for (QChar digit : pin) {
                QVERIFY2(digit >= u'1' && digit <= u'8', qPrintable(pin));
                seen.insert(digit);
            }
        }
        // Every allowed digit turns up; a generator stuck on a subset would fail here.
        QCOMPARE(seen.size(), 8);
    }

    void jobPinRefusesCountsItCannotHold_data()
    {
        QTest::addColumn<int>("digits");
        QTest::newRow("zero") << 0;
        QTest::newRow("negative") << -3;
        QTest::newRow("beyond 64 bits") << 19;
    }
    void jobPinRefusesCountsItCannotHold()
    {
        QFETCH(int, digits);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, generateJobPin(digits));
    }

    void firstXCharacter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("expected");
        QTest::newRow("longer") << QStringLiteral("Display") << 3 << QStringLiteral("Dis");
        QTest::newRow("exactly as long") << QStringLiteral("Rot") << 3 << QStringLiteral("Rot");
        QTest::newRow("shorter") << QStringLiteral("Ro") << 4 << QStringLiteral("Ro");
        QTest::newRow("empty") << QString() << 3 << QString();
    }
    void firstXCharacter()
    {
        QFETCH(QString, text);
        QFETCH(int, count);
        QFETCH(QString, expected);
        QCOMPARE(::firstXCharacter(text, count), expected);
    }

    void sku_data()
    {
        QTest::addColumn<QStringList>("pieces");
        QTest::addColumn<QString>("expected");
        QTest::newRow("all five pieces") << QStringList{u"Display"_s, u"Apple"_s, u"iPhone 12"_s, u"Premium"_s,
                                                        u"Schwarz"_s}
                                         << u"DIS-APP-IPHONE12-PRE-SCHW"_s;
        QTest::newRow("all empty") << QStringList{{}, {}, {}, {}, {}} << QString();
        QTest::newRow("empty pieces are dropped")
            << QStringList{u"Akku"_s, {}, u"Galaxy S21"_s, {}, {}} << u"AKK-GALAXYS21"_s;
        QTest::newRow("short colour enters whole")
            << QStringList{u"Akku"_s, u"Samsung"_s, {}, u"Original"_s, u"Rot"_s} << u"AKK-SAM-ORI-ROT"_s;
        QTest::newRow("blank name keeps its separator")
            << QStringList{u"   "_s, u"Apple"_s, u"X"_s, {}, {}} << u"-APP-X"_s;
        QTest::newRow("umlauts upper-cased") << QStringList{u"Gehäuse"_s, {}, {}, {}, u"grün"_s} << u"GEH-GRÜN"_s;
    }
    void sku()
    {
        QFETCH(QStringList, pieces);
        QFETCH(QString, expected);
        QCOMPARE(generateSku(pieces[0], pieces[1], pieces[2], pieces[3], pieces[4]), expected);
    }
};

MORVANTIS_GUILESS_TEST(GeneratorsTest)
#include "generators_test.moc"
