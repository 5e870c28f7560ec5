#include <QTest>

#include "../account_support/json_printing.h"
#include "shop_repository/entities/extra_field_value_json.h"
#include "support/test_main.h"

using nlohmann::ordered_json;

namespace {

constexpr ExtraFieldValueRules exactRules{};
constexpr ExtraFieldValueRules lenientRules{.anyNumberOneIsOn = true, .moneyWithDecimal = true};

} // namespace

Q_DECLARE_METATYPE(ExtraFieldValueRules)
Q_DECLARE_METATYPE(ExtraFieldCategory)
Q_DECLARE_METATYPE(ExtraFieldValueData)

// Jobs and bought devices share these readers and writers; the rows pin the two places where their
// rules part.
class ExtraFieldValueJsonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theRulesDecideTogglesAndMoney_data()
    {
        QTest::addColumn<ExtraFieldValueRules>("rules");
        QTest::addColumn<ExtraFieldCategory>("category");
        QTest::addColumn<ordered_json>("sent");
        QTest::addColumn<ExtraFieldValueData>("read");
        QTest::addColumn<ordered_json>("written");
        QTest::newRow("toggle 1.0, exact") << exactRules << ExtraFieldCategory::toggle << ordered_json(1.0)
                                           << ExtraFieldValueData(false) << ordered_json("false");
        QTest::newRow("toggle 1.0, lenient") << lenientRules << ExtraFieldCategory::toggle << ordered_json(1.0)
                                             << ExtraFieldValueData(true) << ordered_json("true");
        QTest::newRow("toggle 1, either") << exactRules << ExtraFieldCategory::toggle << ordered_json(1)
                                          << ExtraFieldValueData(true) << ordered_json("true");
        QTest::newRow("whole money, exact") << exactRules << ExtraFieldCategory::money << ordered_json(12)
                                            << ExtraFieldValueData(12.0) << ordered_json("12");
        QTest::newRow("whole money, lenient") << lenientRules << ExtraFieldCategory::money << ordered_json(12)
                                              << ExtraFieldValueData(12.0) << ordered_json("12.0");
        QTest::newRow("money with a fraction, lenient")
            << lenientRules << ExtraFieldCategory::money << ordered_json("12,5") << ExtraFieldValueData(12.5)
            << ordered_json("12.5");
        QTest::newRow("absent value") << lenientRules << ExtraFieldCategory::select << ordered_json()
                                      << ExtraFieldValueData() << ordered_json();
    }
    void theRulesDecideTogglesAndMoney()
    {
        QFETCH(ExtraFieldValueRules, rules);
        QFETCH(ExtraFieldCategory, category);
        QFETCH(ordered_json, sent);
        QFETCH(ExtraFieldValueData, read);
        QFETCH(ordered_json, written);
        const ordered_json record = sent.is_null() ? ordered_json::object() : ordered_json{{"value", sent}};
        const ExtraFieldValueData value = extraFieldValueFromJson(category, record, rules);
        QVERIFY(value == read);
        COMPARE_JSON(extraFieldValueToJson(QStringLiteral("f1"), value, rules),
                     (ordered_json{{"extra_field_id", "f1"}, {"value", written}}));
    }
};

MORVANTIS_GUILESS_TEST(ExtraFieldValueJsonTest)
#include "extra_field_value_json_test.moc"
