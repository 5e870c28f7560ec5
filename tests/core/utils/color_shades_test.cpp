#include <QTest>

#include "core/utils/color_shades.h"
#include "support/test_main.h"

class ColorShadesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shades_data()
    {
        QTest::addColumn<bool>("lighten");
        QTest::addColumn<quint32>("colour");
        QTest::addColumn<double>("amount");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("lighten black by 0.4") << true << 0xff000000u << 0.4 << 0xff666666u;
        // 10 + 245 * 0.2 = 59; 100 + 155 * 0.2 = 131; 255 stays.
        QTest::newRow("lighten keeps alpha") << true << 0x800a64ffu << 0.2 << 0x803b83ffu;
        QTest::newRow("darken white by 0.95") << false << 0xffffffffu << 0.95 << 0xfff2f2f2u;
        // 0x15 * 0.9 = 18.9 -> 19; 0x05 * 0.9 = 4.5 -> 5 (half away from zero).
        QTest::newRow("darken rounds halves up") << false << 0x40150500u << 0.9 << 0x40130500u;
    }
    void shades()
    {
        QFETCH(bool, lighten);
        QFETCH(quint32, colour);
        QFETCH(double, amount);
        QFETCH(quint32, expected);
        const quint32 result = lighten ? lightenColor(colour, amount) : darkenColor(colour, amount);
        QCOMPARE(QString::number(result, 16), QString::number(expected, 16));
    }
};

MORVANTIS_GUILESS_TEST(ColorShadesTest)
#include "color_shades_test.moc"
