/*
 * Drives an EditorPage with clicks and key presses and checks the result on its widgets and
 * signals. StoragePage binds two rows to a draft, so a loaded record lands in the rows and typing
 * counts as an unsaved change, which decides whether the back button leaves or asks first. The
 * last tests follow the overlays that cover the form or the whole page. Each test builds its own
 * page and shows it before clicking, typing or checking visibility.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_app_bar.h"
#include "components/custom_text_field.h"
#include "components/editor_page.h"
#include "components/field_table.h"
#include "components/loading_overlay.h"
#include "support/test_main.h"

namespace {

struct Storage {
    QString name;
    std::optional<QString> note;
};

// A small editor page as the features build theirs: one section, two bound rows, the frame's save.
class StoragePage : public EditorPage {
public:
    // fieldTable() belongs to the base class, which is built before this member, and the draft is
    // in turn ready before the constructor body binds rows to it.
    RecordDraft<Storage> draft{fieldTable()};
    CustomTextField *name = nullptr;
    QToolButton *deleteAction = nullptr;

    StoragePage()
        : EditorPage(EditorPageOptions{.title = QStringLiteral("Lagerplatz anlegen"),
                                       .saveText = QStringLiteral("Lagerplatz")})
    {
        deleteAction = addDeleteAction(QStringLiteral("Lagerplatz löschen"));
        addSection(QStringLiteral("Lagerplatz"), QStringLiteral("Wo das Teil liegt."));
        addFields({{.label = QStringLiteral("Name"),
                    .objectName = QStringLiteral("nameField"),
                    .keep = &name,
                    .required = true,
                    .bind = draft.bind(&Storage::name)},
                   {.label = QStringLiteral("Notiz"),
                    .objectName = QStringLiteral("noteField"),
                    .bind = draft.bind(&Storage::note)}});
        finishForm();
        resize(700, 700);
    }
};

// Searches the top-level windows. The visibility check passes over a dialog that was closed but
// still exists, and null is a normal answer, read as no question being asked.
QWidget *openDiscardQuestion()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == QStringLiteral("discardChangesDialog"))
            return top;
    }
    return nullptr;
}

// Sends key events because QLineEdit emits textEdited only for a user's input, not for setText().
// Existing text stays: the keys go in at the cursor. A failing QVERIFY leaves just this helper,
// not the calling test.
void typeIntoRow(CustomTextField *field, const QString &text)
{
    auto *input = qobject_cast<QLineEdit *>(field->inputWidget());
    QVERIFY(input);
    input->setFocus();
    QTest::keyClicks(input, text);
}

QString title(const EditorPage &page)
{
    return page.appBar()->findChild<QLabel *>(QStringLiteral("titleLabel"))->text();
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data is not run as one but supplies
// the rows for its namesake.
class EditorPageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theTitleAndTheDeleteActionFollowWhetherTheRecordIsStored()
    {
        StoragePage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The flag picks the verb behind the record's name: false gives "anlegen", true
        // "bearbeiten". It also decides whether the delete action shows.
        page.setRecordTitle(QStringLiteral("Lagerplatz"), false);
        QCOMPARE(title(page), QStringLiteral("Lagerplatz anlegen"));
        QVERIFY(!page.deleteAction->isVisible());

        page.setRecordTitle(QStringLiteral("Lagerplatz"), true);
        QCOMPARE(title(page), QStringLiteral("Lagerplatz bearbeiten"));
        // isVisible() is true only when the ancestors are shown as well, so this check depends on
        // the page having been exposed above.
        QVERIFY(page.deleteAction->isVisible());
        QCOMPARE(page.deleteAction->objectName(), QStringLiteral("deleteButton"));
        QCOMPARE(page.deleteAction->toolTip(), QStringLiteral("Lagerplatz löschen"));
    }

    void theFormShowsTheSectionTheRowsAndThenTheSaveButton()
    {
        StoragePage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QLabel *heading = nullptr;
        QLabel *explanation = nullptr;
        for (QLabel *label : page.formWidget()->findChildren<QLabel *>()) {
            if (label->text() == QStringLiteral("Lagerplatz"))
                heading = label;
            if (label->text() == QStringLiteral("Wo das Teil liegt."))
                explanation = label;
        }
        QVERIFY(heading && explanation);
        QVERIFY(heading->font().bold());
        auto *note = page.findChild<CustomTextField *>(QStringLiteral("noteField"));
        QVERIFY(note);
        // A widget's own y() is relative to its direct parent; mapping to the form gives
        // comparable heights however deep a row is nested.
        const auto top = [&](QWidget *widget) {
            return widget->mapTo(page.formWidget(), QPoint(0, 0)).y();
        };
        QVERIFY(top(heading) < top(explanation));
        QVERIFY(top(explanation) < top(page.name));
        QVERIFY(top(page.name) < top(note));
        QVERIFY(top(note) < top(page.saveButton()));

        QSignalSpy saves(&page, &EditorPage::saveRequested);
        // The required name is still empty here and the signal must come all the same:
        // saveRequested does not wait for a valid form.
        QTest::mouseClick(page.saveButton(), Qt::LeftButton);
        QCOMPARE(saves.count(), 1);
    }

    void theBackArrowAsksOnlyAfterTheUserEditedARow_data()
    {
        // The column "asks" is the expected outcome. Loading alone must not count as an edit, and
        // a save after typing must take the page back to that state.
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("savedAfterwards");
        QTest::addColumn<bool>("asks");
        QTest::newRow("record loaded, nothing typed") << false << false << false;
        QTest::newRow("typed into a row") << true << false << true;
        QTest::newRow("typed, then saved") << true << true << false;
    }

    void theBackArrowAsksOnlyAfterTheUserEditedARow()
    {
        QFETCH(bool, typed);
        QFETCH(bool, savedAfterwards);
        QFETCH(bool, asks);
        StoragePage page;
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        // The record arrives after the page was built.
        page.draft.load(Storage{QStringLiteral("Regal 3"), std::nullopt});
        QCOMPARE(page.name->text(), QStringLiteral("Regal 3"));
        if (typed)
            typeIntoRow(page.name, QStringLiteral(" oben"));
        // The notice has to clear the unsaved state by itself; the draft is not read back here.
        if (savedAfterwards)
            page.showSavedNotice(QStringLiteral("gespeichert"));
        QCOMPARE(page.hasUnsavedChanges(), asks);

        QSignalSpy leaves(&page, &EditorPage::leaveRequested);
        QTest::mouseClick(page.appBar()->findChild<QAbstractButton *>(QStringLiteral("backButton")), Qt::LeftButton);
        if (!asks) {
            QCOMPARE(leaves.count(), 1);
            QVERIFY(!openDiscardQuestion());
            return;
        }
        // The question may open after the click returns, hence the wait. While it is open the page
        // must not have asked to leave; discarding then leads to exactly one leaveRequested.
        QTRY_VERIFY(openDiscardQuestion());
        QCOMPARE(leaves.count(), 0);
        QTest::mouseClick(openDiscardQuestion()->findChild<QAbstractButton *>(QStringLiteral("discardChangesButton")),
                          Qt::LeftButton);
        QTRY_COMPARE(leaves.count(), 1);
    }

    void theBusyOverlayCoversTheFormOnceThePageShows()
    {
        StoragePage page;
        page.setBusy(true);
        // Not shown yet: the overlay pictures the page behind it, so it waits for the page.
        QVERIFY(!page.findChild<LoadingOverlay *>());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *overlay = page.findChild<LoadingOverlay *>(QStringLiteral("loadingOverlay"));
        QVERIFY(overlay);
        QVERIFY(page.isBusy());
        // As a child of the scroll area the overlay leaves the app bar uncovered.
        QCOMPARE(overlay->parentWidget(), page.scrollArea());
        page.setBusy(false);
        QVERIFY(!page.isBusy());
        QTRY_VERIFY(!page.findChild<LoadingOverlay *>());
    }

    // While the customer answers on a pad the page shows the page's own card over everything; a save that
    // runs meanwhile on a page covered whole shows its busy mark above that card, and the card is the
    // page's again once the wait ends, for the next one.
    void theWaitingCardCoversThePageAndComesBackToIt()
    {
        EditorPage page(EditorPageOptions{.title = QStringLiteral("Auftrag anlegen"), .busyCoversPage = true});
        page.resize(700, 700);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        auto *card = new QLabel(QStringLiteral("Bitte am Unterschriftenpad unterschreiben"), &page);
        card->hide();
        // Puts the card inside the overlay and shows it, although it was a hidden child of the
        // page before.
        page.setWaiting(card);
        auto *waiting = page.findChild<LoadingOverlay *>(QStringLiteral("waitingOverlay"));
        QVERIFY(waiting);
        QCOMPARE(waiting->parentWidget(), &page);
        QTRY_COMPARE(waiting->geometry(), page.rect());
        QTRY_VERIFY(card->isVisible());
        QVERIFY(waiting->isAncestorOf(card));
        page.setBusy(true);
        auto *busy = page.findChild<LoadingOverlay *>(QStringLiteral("loadingOverlay"));
        QVERIFY(busy);
        // childAt() returns the topmost visible child at that point, which may be something inside
        // the busy overlay, so the overlay or a descendant of it proves that it lies above the
        // card.
        QWidget *top = page.childAt(page.rect().center());
        QVERIFY(top == busy || busy->isAncestorOf(top));
        page.setBusy(false);
        page.setWaiting(nullptr);
        // The card has to be back with the page before the overlay is deleted, since Qt deletes
        // children with their parent. Passing the same pointer again below relies on that.
        QCOMPARE(card->parentWidget(), &page);
        QVERIFY(!card->isVisible());
        QTRY_VERIFY(!page.findChild<LoadingOverlay *>());
        page.setWaiting(card);
        QTRY_VERIFY(card->isVisible());
    }

    // A page whose app bar actions must not be pressed while it saves lays its busy mark over them too.
    void aBusyMarkOverThePageCoversItsAppBar()
    {
        StoragePage page;
        EditorPage covering(EditorPageOptions{.title = QStringLiteral("Auftrag bearbeiten"), .busyCoversPage = true});
        for (EditorPage *shown : {static_cast<EditorPage *>(&page), &covering}) {
            shown->resize(700, 700);
            shown->show();
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            shown->setBusy(true);
        }
        // The form's own mark leaves the app bar to the pointer.
        QWidget *underPointer = page.childAt(page.appBar()->geometry().center());
        QVERIFY(underPointer == page.appBar() || page.appBar()->isAncestorOf(underPointer));
        auto *overlay = covering.findChild<LoadingOverlay *>(QStringLiteral("loadingOverlay"));
        QVERIFY(overlay);
        // With busyCoversPage the overlay's parent is the page itself, in place of the scroll
        // area.
        QCOMPARE(overlay->parentWidget(), &covering);
        QVERIFY(overlay->geometry().contains(covering.appBar()->geometry()));
    }
};

MORVANTIS_TEST(EditorPageTest)
#include "editor_page_test.moc"
