#include <QTest>

#include "core/utils/enum_texts.h"
#include "support/test_main.h"

namespace {

enum class Shade { light, dark, none, extra };

// `none` has no text; `extra` lies outside the table.
constexpr std::array<const char *, 3> shadeTexts{"hell", "dunkel", nullptr};

} // namespace

Q_DECLARE_METATYPE(Shade)
using OptionalShade = std::optional<Shade>;
Q_DECLARE_METATYPE(OptionalShade)

class EnumTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void givesTheTextAtTheValuesPosition_data()
    {
        QTest::addColumn<Shade>("shade");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("null");
        QTest::newRow("first") << Shade::light << QStringLiteral("hell") << false;
        QTest::newRow("second") << Shade::dark << QStringLiteral("dunkel") << false;
        QTest::newRow("no text") << Shade::none << QString() << true;
        QTest::newRow("outside the table: the fallback") << Shade::extra << QStringLiteral("sonst") << false;
    }
    void givesTheTextAtTheValuesPosition()
    {
        QFETCH(Shade, shade);
        QFETCH(QString, text);
        QFETCH(bool, null);
        const QString found = enumText(shade, shadeTexts, QStringLiteral("sonst"));
        QCOMPARE(found, text);
        QCOMPARE(found.isNull(), null);
    }

    void readsBackOnlyExactTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<OptionalShade>("shade");
        QTest::newRow("first") << QStringLiteral("hell") << OptionalShade(Shade::light);
        QTest::newRow("second") << QStringLiteral("dunkel") << OptionalShade(Shade::dark);
        QTest::newRow("other case") << QStringLiteral("Hell") << OptionalShade();
        QTest::newRow("empty matches no null entry") << QString() << OptionalShade();
        QTest::newRow("unknown") << QStringLiteral("grau") << OptionalShade();
    }
    void readsBackOnlyExactTexts()
    {
        QFETCH(QString, text);
        QFETCH(OptionalShade, shade);
        QVERIFY(enumFromText<Shade>(text, shadeTexts) == shade);
    }

    void readsUtf8()
    {
        constexpr std::array texts{"Überstunden"};
        QCOMPARE(enumText(Shade::light, texts), QStringLiteral("Überstunden"));
    }
};

MORVANTIS_GUILESS_TEST(EnumTextsTest)
#include "enum_texts_test.moc"
