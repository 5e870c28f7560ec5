/*
 * Tests the checklist and extra field settings, where an entry without an id is a new one and the
 * backend gives it its id. The tests put a holder on the fixture's repository, edit through the
 * page or the editor dialog, save, and compare the JSON that was sent with the state afterwards.
 * Saving twice from the same page or editor is the important path: the second save has to carry
 * the id learned from the first. Two table tests check the row removal and the splitting of
 * options on their own, without a holder.
 */
#include <QComboBox>
#include <QLabel>
#include <QTest>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "features/settings/general_settings/blocs/checklist_bloc.h"
#include "features/settings/general_settings/blocs/extra_field_bloc.h"
#include "features/settings/general_settings/blocs/settings_rows.h"
#include "features/settings/general_settings/dialogs/edit_extra_field_dialog.h"
#include "features/settings/general_settings/screens/general_settings_checklist_screen.h"
#include "features/settings/general_settings/screens/general_settings_extra_field_screen.h"
#include "general_settings_fixture.h"
#include "support/run_until_idle.h"
#include "support/scripted_dialog_service.h"
#include "support/test_main.h"

using namespace settings;

using namespace Qt::StringLiterals;

namespace {

// Turns JSON into its compact text, so that null and lists can be compared as one string, such as
// "null" or ["a","","b"].
QString shopListsDump(const Json &value)
{
    return QString::fromStdString(value.dump());
}

// Builds a definition in the "job" domain of shop 7; members not set here keep their defaults.
ExtraField shopListsField(const QString &id, const QString &name)
{
    ExtraField field;
    field.extraFieldId = id;
    field.shopNumber = 7;
    field.domain = u"job"_s;
    field.fieldName = name;
    return field;
}

} // namespace

// The checklist and the extra fields: lists whose new entries get their ids from the backend.
class ShopSettingsListsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GeneralSettingsFixture> m_fixture;
    std::shared_ptr<ScriptedDialogService> m_dialogs;
    GeneralSettingsFixture &f() { return *m_fixture; }

    // The shop with the extra fields "Farbe" (f1) and `secondName` (f2).
    Shop shopWithTwoFields(const QString &secondName)
    {
        // Changes a copy only. The backend learns of these fields with the first save of a holder
        // opened with this shop.
        return f().currentShop().copyWith({.extraFields = QList<ExtraField>{shopListsField(u"f1"_s, u"Farbe"_s),
                                                                            shopListsField(u"f2"_s, secondName)}});
    }

private Q_SLOTS:
    void init()
    {
        m_fixture = std::make_unique<GeneralSettingsFixture>();
        m_dialogs = std::make_shared<ScriptedDialogService>();
    }
    void cleanup() { m_fixture.reset(); }

    // A new criterion goes without an id, a row still being edited is saved with its text, and the
    // stored ids come back so the next save does not add the criterion again.
    void newCriteriaAreSentWithoutIdAndStoredOnce()
    {
        // Starts with one stored criterion, so a known id and a missing one can be compared in the
        // same save.
        const Shop shop = f().currentShop().copyWith(
            {.checklistItems = QList<ChecklistItem>{ChecklistItem(u"c1"_s, 7, u"Display"_s)}});
        ChecklistBloc bloc(f().repository, shop);
        GeneralSettingsChecklistScreen page(bloc);
        page.show();
        page.findChild<QAbstractButton *>(u"addCriterionButton"_s)->click();
        QCOMPARE(page.rowFields().size(), 2);
        QCOMPARE(page.rowFields()[1]->text(), u"Neues Kriterium"_s);
        page.rowFields()[0]->setText(u"Display ohne Risse"_s); // editing not finished
        page.save();
        QTRY_COMPARE(bloc.state().status, ChecklistStatus::saved);
        Json body = f().lastSave()["shop_checklists"];
        QCOMPARE(body.size(), size_t(2));
        QCOMPARE(body[0]["criteria"].get<std::string>(), std::string("Display ohne Risse"));
        // The missing id is what marks the row as new; the stored row keeps its place before it.
        QVERIFY(!body[1].contains("checklist_item_id"));
        QCOMPARE(body[1]["criteria"].get<std::string>(), std::string("Neues Kriterium"));
        // Read from the state and not from the body sent, since the id exists only in the
        // backend's answer. value(1) does not run past the end if the row were missing.
        const QString newId = bloc.state().checklistItems.value(1).checklistItemId();
        QVERIFY(!newId.isEmpty());

        page.rowFields()[1]->setText(QString()); // a cleared row is an empty criterion
        page.save();
        // The status is still `saved` from the first round, so waiting for it alone could pass too
        // early. The count of saves is awaited first.
        QTRY_COMPARE(f().saves(), 2);
        QTRY_COMPARE(bloc.state().status, ChecklistStatus::saved);
        body = f().lastSave()["shop_checklists"];
        // Clearing the text does not remove the row: two entries are sent, the second with its id
        // and an empty criterion.
        QCOMPARE(body.size(), size_t(2));
        QCOMPARE(body[1]["checklist_item_id"].get<std::string>(), newId.toStdString());
        QCOMPARE(body[1]["criteria"].get<std::string>(), std::string());

        // The button's name ends in the row index, so this removes the first row.
        page.findChild<QAbstractButton *>(u"removeCriterionButton0"_s)->click();
        QCOMPARE(f().saves(), 2); // removing asks nothing and waits for the save
        page.save();
        QTRY_COMPARE(f().saves(), 3);
        QCOMPARE(f().lastSave()["shop_checklists"].size(), size_t(1));
    }

    // A remove names its row by index; one past either end (a row already gone) changes nothing.
    void aRowIsRemovedOnlyWhereThereIsOne_data()
    {
        QTest::addColumn<int>("index");
        // An empty optional means that nothing was removed, which is different from a list that
        // became empty.
        QTest::addColumn<std::optional<QStringList>>("left");
        QTest::newRow("before the first") << -1 << std::optional<QStringList>();
        QTest::newRow("the first") << 0 << std::optional<QStringList>({u"b"_s, u"c"_s});
        // With three rows the valid indexes are 0 to 2: removing 2 leaves a and b, while 3, the
        // size of the list, is already past the end.
        QTest::newRow("the last") << 2 << std::optional<QStringList>({u"a"_s, u"b"_s});
        QTest::newRow("past the last") << 3 << std::optional<QStringList>();
    }
    void aRowIsRemovedOnlyWhereThereIsOne()
    {
        QFETCH(int, index);
        QFETCH(std::optional<QStringList>, left);
        QCOMPARE(withoutRow(QStringList{u"a"_s, u"b"_s, u"c"_s}, index), left);
    }

    void optionsAreSplitAtEveryComma_data()
    {
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("options"); // JSON of the result
        // The piece between two commas is kept, so "a,,b" gives three options, the middle one
        // empty.
        QTest::newRow("empty piece") << 2 << u"a,,b"_s << u"[\"a\",\"\",\"b\"]"_s;
        QTest::newRow("blanks dropped") << 2 << u" rot , grün "_s << u"[\"rot\",\"grün\"]"_s;
        // Empty text gives no list at all, not a list with one empty option.
        QTest::newRow("empty text") << 2 << QString() << u"null"_s;
        // The category decides before the text does: the same commas give no options for category
        // 0.
        QTest::newRow("not select") << 0 << u"a,b"_s << u"null"_s;
    }
    void optionsAreSplitAtEveryComma()
    {
        QFETCH(int, category);
        QFETCH(QString, text);
        QFETCH(QString, options);
        // The optional category is dereferenced without a check, so the table may only use indexes
        // that have a category.
        const std::optional<QStringList> split = extraFieldOptions(*extraFieldCategoryFromIndex(category), text);
        // The JSON is put together by hand without escaping, so options in the table must not
        // contain quotes or backslashes.
        QCOMPARE(split ? u"[\""_s + split->join(u"\",\""_s) + u"\"]"_s : u"null"_s, options);
    }

    // The editor of a new definition stores it once: its second save changes the stored definition;
    // leaving select sends no options; a cleared description goes as null.
    void aSecondEditorSaveChangesTheStoredField()
    {
        ExtraFieldBloc bloc(f().repository, f().currentShop());
        EditExtraFieldDialog editor(bloc, std::nullopt);
        editor.findChild<CustomTextField *>(u"fieldNameField"_s)->setText(u"Farbe"_s);
        // Index 2 is the select category, so the options typed below are sent.
        editor.findChild<QComboBox *>(u"categoryComboBox"_s)->setCurrentIndex(2);
        editor.findChild<CustomTextField *>(u"fieldOptionsField"_s)->setText(u"a,,b"_s);
        editor.save();
        QTRY_COMPARE(bloc.state().status, ExtraFieldStatus::saved);
        Json body = f().lastSave()["extra_fields"];
        QCOMPARE(body.size(), size_t(1));
        QVERIFY(!body[0].contains("extra_field_id"));
        QCOMPARE(shopListsDump(body[0]["options"]), u"[\"a\",\"\",\"b\"]"_s);
        QCOMPARE(shopListsDump(body[0]["description"]), u"null"_s);

        // The options text stays as it was typed. The null checked further down therefore comes
        // from the category, not from an emptied field.
        editor.findChild<QComboBox *>(u"categoryComboBox"_s)->setCurrentIndex(0);
        editor.findChild<CustomTextField *>(u"fieldNameField"_s)->setText(u"Gehäusefarbe"_s);
        editor.save();
        // Waits for the second save by its count, because the status already reads `saved` from
        // the first.
        QTRY_COMPARE(f().saves(), 2);
        QTRY_COMPARE(bloc.state().status, ExtraFieldStatus::saved);
        body = f().lastSave()["extra_fields"];
        // Still one definition: the editor, opened without a field, has to take over the id from
        // its first save, otherwise a second definition would be added here.
        QCOMPARE(body.size(), size_t(1));
        QCOMPARE(body[0]["field_name"].get<std::string>(), std::string("Gehäusefarbe"));
        QCOMPARE(shopListsDump(body[0]["options"]), u"null"_s);
        QCOMPARE(bloc.state().extraFields.size(), 1);
    }

    // A click anywhere on a field's card, its texts too, opens that field in the editor.
    void aClickOnACardOpensItsField()
    {
        const Shop shop = shopWithTwoFields(u"Zustand"_s);
        ExtraFieldBloc bloc(f().repository, shop);
        GeneralSettingsExtraFieldScreen page(bloc, m_dialogs);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *card = page.findChild<QWidget *>(u"extraFieldCard1"_s);
        QVERIFY(card);
        // Clicks a label inside the card and not the card's own surface, so the click has to get
        // through from the child to the card.
        QTest::mouseClick(card->findChildren<QLabel *>().last(), Qt::LeftButton);
        QCOMPARE(m_dialogs->shownDialogs, QList<QString>{u"editExtraFieldDialog"_s});
        // Searched below the page, so the editor has to be part of the page's object tree.
        // "Zustand" is the second field, matching card index 1.
        auto *name = page.findChild<CustomTextField *>(u"fieldNameField"_s);
        QVERIFY(name);
        QCOMPARE(name->text(), u"Zustand"_s);
    }

    // Two definitions of one name: editing the second changes the second; a removal asks first.
    void editsFindTheirDefinitionById()
    {
        // Both fields are named "Farbe" and differ only in their ids f1 and f2, so a search by
        // name would change the first one.
        const Shop shop = shopWithTwoFields(u"Farbe"_s);
        ExtraFieldBloc bloc(f().repository, shop);
        GeneralSettingsExtraFieldScreen page(bloc, m_dialogs);
        page.show();
        EditExtraFieldDialog editor(bloc, shop.extraFields[1]);
        // The domain of an existing definition cannot be changed in the editor.
        QVERIFY(!editor.findChild<QComboBox *>(u"domainComboBox"_s)->isEnabled());
        editor.findChild<CustomTextField *>(u"fieldNameField"_s)->setText(u"Zweite Farbe"_s);
        editor.save();
        QTRY_COMPARE(bloc.state().status, ExtraFieldStatus::saved);
        const Json body = f().lastSave()["extra_fields"];
        QCOMPARE(body[0]["field_name"].get<std::string>(), std::string("Farbe"));
        QCOMPARE(body[1]["field_name"].get<std::string>(), std::string("Zweite Farbe"));
        QCOMPARE(body[1]["extra_field_id"].get<std::string>(), std::string("f2"));

        // The answer is queued before the removal, which asks through the dialog service.
        m_dialogs->deleteAnswers.enqueue(false);
        page.removeField(0);
        QTRY_COMPARE(m_dialogs->deleteRequests.size(), 1);
        QCOMPARE(m_dialogs->deleteRequests[0].noun, u"Feld"_s);
        // Gives a save that should not happen the time to show up; the one save counted is the
        // editor's from above.
        runUntilIdle();
        QCOMPARE(f().saves(), 1);
        m_dialogs->deleteAnswers.enqueue(true);
        page.removeField(0);
        QTRY_COMPARE(f().saves(), 2);
        // Only the confirmed removal reaches the backend, and one of the two definitions is left
        // in the body.
        QCOMPARE(f().lastSave()["extra_fields"].size(), size_t(1));
    }
};

MORVANTIS_TEST(ShopSettingsListsTest)
#include "shop_settings_lists_test.moc"
