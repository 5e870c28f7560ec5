// The input of a shop's extra field on its own: the input each kind gets, a value that arrives after the
// form was built, and a choice left alone while the editor waits for a signature.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "core/bloc/text_controller.h"
#include "extra_field_components/extra_field_input.h"
#include "support/test_main.h"

using namespace Qt::StringLiterals;

namespace {

ExtraField extraFieldOfKind(ExtraFieldCategory category, bool required = false, const QString &name = u"Rückgabe"_s)
{
    ExtraField field;
    field.extraFieldId = u"ef-1"_s;
    field.domain = u"job"_s;
    field.fieldName = name;
    field.description = u"Wie das Gerät zurückgeht"_s;
    field.category = category;
    field.required = required;
    field.options = QStringList{u"Abholung"_s, u"Versand"_s};
    return field;
}

// What an editor keeps for the field: its text and its choice.
struct HeldValue {
    TextController text;
    ExtraFieldChoice choice;
    bool frozen = false;

    ExtraFieldStore store()
    {
        return {.text = &text,
                .read = [this] { return choice; },
                .write = [this](const ExtraFieldChoice &value) { choice = value; },
                .frozen =
                    [this] {
                        return frozen;
                    }};
    }
};

} // namespace

class ExtraFieldInputTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachKindGetsItsInput_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("toggle");
        QTest::addColumn<int>("keyboard");
        QTest::addColumn<bool>("suggestions");
        QTest::newRow("text") << int(ExtraFieldCategory::text) << false << int(CustomKeyboardType::text) << false;
        QTest::newRow("multiline") << int(ExtraFieldCategory::multiline) << false << int(CustomKeyboardType::multiline)
                                   << false;
        QTest::newRow("money") << int(ExtraFieldCategory::money) << false << int(CustomKeyboardType::decimal) << false;
        QTest::newRow("select") << int(ExtraFieldCategory::select) << false << int(CustomKeyboardType::text) << true;
        QTest::newRow("toggle") << int(ExtraFieldCategory::toggle) << true << 0 << false;
    }
    void eachKindGetsItsInput()
    {
        QFETCH(int, category);
        QFETCH(bool, toggle);
        QFETCH(int, keyboard);
        QFETCH(bool, suggestions);
        HeldValue held;
        ExtraFieldInput input(extraFieldOfKind(ExtraFieldCategory(category), true), held.store());
        QCOMPARE(input.checkBox() != nullptr, toggle);
        QCOMPARE(input.textField() == nullptr, toggle);
        if (toggle) {
            QCOMPARE(input.checkBox()->text(), u"Rückgabe"_s);
            QVERIFY(!input.checkBox()->isChecked());
            return;
        }
        const FieldRow &options = input.textField()->options();
        QCOMPARE(options.label, u"Rückgabe"_s);
        QCOMPARE(options.description, u"Wie das Gerät zurückgeht"_s);
        QVERIFY(options.required);
        QCOMPARE(int(options.keyboardType), keyboard);
        QCOMPARE(bool(options.suggestions), suggestions);
    }

    // A shop names its own fields, whatever their gender: the sentences a choice makes of the name read
    // right for each, the one asking for a choice and the mark of a choice made.
    void theSentencesOfAChoiceReadRightForAnyName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("feminine") << u"Rückgabe"_s;
        QTest::newRow("neuter") << u"Zubehör"_s;
        QTest::newRow("masculine") << u"Akkuzustand"_s;
        QTest::newRow("plural") << u"Beigaben"_s;
    }
    void theSentencesOfAChoiceReadRightForAnyName()
    {
        QFETCH(QString, name);
        HeldValue held;
        ExtraFieldInput input(extraFieldOfKind(ExtraFieldCategory::select, true, name), held.store());
        QCOMPARE(input.textField()->validate().value_or(QString()),
                 u"Es muss eine Option für %1 ausgewählt werden"_s.arg(name));
        held.choice = u"Versand"_s;
        held.text.setText(u"Versand"_s);
        input.refresh();
        QVERIFY(!input.textField()->validate());
        auto *badge = input.findChild<QLabel *>(u"selectionBadge"_s);
        QVERIFY(badge && !badge->isHidden());
        QCOMPARE(badge->toolTip(), u"Es ist eine Option für\n%1 ausgewählt"_s.arg(name));
    }

    // A stored record's values come into the editor's store after the form was built.
    void aValueStoredLaterIsShown()
    {
        HeldValue choice;
        ExtraFieldInput select(extraFieldOfKind(ExtraFieldCategory::select), choice.store());
        auto *badge = select.findChild<QLabel *>(u"selectionBadge"_s);
        QVERIFY(badge && badge->isHidden());
        choice.choice = u"Versand"_s;
        choice.text.setText(u"Versand"_s);
        select.refresh();
        QCOMPARE(select.textField()->text(), u"Versand"_s);
        QCOMPARE(select.textField()->selectedValue(), std::optional(SuggestionItem{u"Versand"_s, u"Versand"_s}));
        QVERIFY(!badge->isHidden());
        QCOMPARE(badge->toolTip(), u"Es ist eine Option für\nRückgabe ausgewählt"_s);

        HeldValue flag;
        ExtraFieldInput toggle(extraFieldOfKind(ExtraFieldCategory::toggle), flag.store());
        flag.choice = true;
        toggle.refresh();
        QVERIFY(toggle.checkBox()->isChecked());
    }

    // A money field takes whole cents, typed by keys; more decimals are refused under the field.
    void aMoneyFieldTakesWholeCents()
    {
        HeldValue held;
        ExtraFieldInput input(extraFieldOfKind(ExtraFieldCategory::money), held.store());
        input.show();
        CustomTextField *field = input.textField();
        QTest::keyClicks(field->inputWidget(), u"12,505"_s);
        QCOMPARE(field->validate(),
                 std::optional(u"Bitte einen Betrag mit höchstens zwei Nachkommastellen eingeben"_s));
        QTest::keyClick(field->inputWidget(), Qt::Key_Backspace);
        QCOMPARE(field->validate(), std::nullopt);
        QCOMPARE(held.text.text(), u"12,50"_s);
    }

    // While the editor waits for a signature, leaving the choice takes nothing; once it no longer
    // waits, leaving takes the begun option.
    void leavingWhileTheEditorWaitsTakesNothing()
    {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        HeldValue held;
        held.frozen = true;
        auto *input = new ExtraFieldInput(extraFieldOfKind(ExtraFieldCategory::select), held.store());
        layout->addWidget(input);
        layout->addWidget(new QPushButton(u"Weiter"_s));
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        CustomTextField *field = input->textField();
        for (const bool frozen : {true, false}) {
            held.frozen = frozen;
            field->focusInput(Qt::TabFocusReason);
            QTest::keyClick(field->inputWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(field->inputWidget(), u"Vers"_s);
            QTest::keyClick(field->inputWidget(), Qt::Key_Tab);
            QTRY_VERIFY(!field->inputHasFocus());
            if (frozen) {
                // Fixed wait: the answer to "Vers" arrives within milliseconds and must take nothing; the
                // field shows again what it holds.
                QTest::qWait(400);
                QCOMPARE(field->text(), QString());
                QVERIFY(std::holds_alternative<std::monostate>(held.choice));
            } else {
                QTRY_COMPARE(field->text(), u"Versand"_s);
                QCOMPARE(held.text.text(), u"Versand"_s);
                QCOMPARE(std::get<QString>(held.choice), u"Versand"_s);
            }
        }
    }
};

MORVANTIS_TEST(ExtraFieldInputTest)
#include "extra_field_input_test.moc"
