#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "components/unsaved_changes.h"
#include "core/utils/pending_work.h"
#include "support/test_main.h"

namespace {

// An editor page whose unsaved changes the test switches.
class SwitchedPage : public QWidget, public UnsavedChangesSource {
public:
    bool unsaved = false;
    bool hasUnsavedChanges() const override { return unsaved; }
};

// A window with a switched page in it, shown.
struct ShownSwitchedPage {
    QWidget window;
    SwitchedPage *page = new SwitchedPage();

    ShownSwitchedPage()
    {
        (new QVBoxLayout(&window))->addWidget(page);
        window.show();
    }
};

QWidget *discardQuestion()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->isVisible() && top->objectName() == QStringLiteral("discardChangesDialog"))
            return top;
    }
    return nullptr;
}

void answer(const char *button)
{
    QWidget *question = discardQuestion();
    QVERIFY(question);
    auto *chosen = question->findChild<QAbstractButton *>(QString::fromLatin1(button));
    QVERIFY(chosen);
    QTest::mouseClick(chosen, Qt::LeftButton);
}

} // namespace

class UnsavedChangesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leavingAsksOnlyWithUnsavedChanges()
    {
        ShownSwitchedPage shown;
        QWidget &window = shown.window;
        SwitchedPage *page = shown.page;
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        int left = 0;
        leaveAfterConfirmation(page, [&] { ++left; });
        QCOMPARE(left, 1);
        QVERIFY(!discardQuestion());

        page->unsaved = true;
        QVERIFY(holdsUnsavedChanges(&window));
        leaveAfterConfirmation(page, [&] { ++left; });
        QCOMPARE(left, 1);
        QTRY_VERIFY(discardQuestion());
        // A second attempt while the question is open does not stack another one or leave.
        leaveAfterConfirmation(page, [&] { ++left; });
        answer("keepEditingButton");
        QTRY_VERIFY(!discardQuestion());
        QCOMPARE(left, 1);

        leaveAfterConfirmation(page, [&] { ++left; });
        QTRY_VERIFY(discardQuestion());
        answer("discardChangesButton");
        QTRY_COMPARE(left, 2);
    }

    // Two saves the page waits for end in the same turn: the page is left once, and nothing wakes the
    // finished wait again (it resumed the leaving a second time from a call meant for the first end).
    void leavingWaitsOnceForSavesThatEndTogether()
    {
        ShownSwitchedPage shown;
        QWidget &window = shown.window;
        SwitchedPage *page = shown.page;
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        page->unsaved = true;
        PendingWork::Ticket customer =
            PendingWork::instance().begin(PendingKind::write, QStringLiteral("Kunde wird gespeichert"));
        PendingWork::Ticket job =
            PendingWork::instance().begin(PendingKind::write, QStringLiteral("Auftrag wird gespeichert"));

        int left = 0;
        leaveAfterConfirmation(page, [&] { ++left; });
        QCOMPARE(left, 0);
        QVERIFY(!discardQuestion());
        page->unsaved = false;
        customer.end();
        job.end();
        QTRY_COMPARE(left, 1);
        // Nothing to wait for: what is checked is that nothing more happens.
        QTest::qWait(50);
        QCOMPARE(left, 1);
        QVERIFY(!discardQuestion());
    }

    void closingTheWindowAsksFirst()
    {
        auto window = std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        auto *page = new SwitchedPage();
        page->unsaved = true;
        layout->addWidget(page);
        new UnsavedChangesCloseGuard(window.get(), window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));

        QVERIFY(!window->close());
        QTRY_VERIFY(discardQuestion());
        answer("keepEditingButton");
        QTRY_VERIFY(!discardQuestion());
        QVERIFY(window->isVisible());

        window->close();
        QTRY_VERIFY(discardQuestion());
        answer("discardChangesButton");
        QTRY_VERIFY(!window->isVisible());
    }

    void onlyUserEditsCountAsChanges()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *name = new CustomTextField({.label = QStringLiteral("Name")});
        auto *box = new QCheckBox(QStringLiteral("Aktiv"));
        auto *choice = new QComboBox();
        choice->addItems({QStringLiteral("Kunde"), QStringLiteral("Lieferant")});
        auto *count = new QSpinBox();
        layout->addWidget(name);
        layout->addWidget(box);
        layout->addWidget(choice);
        layout->addWidget(count);
        FormChangeTracker tracker(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));

        // Filling the form from a record is no change.
        name->setText(QStringLiteral("Anna"));
        box->setChecked(true);
        choice->setCurrentIndex(1);
        count->setValue(3);
        QVERIFY(!tracker.hasChanges());

        QTest::keyClicks(name->inputWidget(), QStringLiteral("x"));
        QVERIFY(tracker.hasChanges());
        tracker.markSaved();
        QVERIFY(!tracker.hasChanges());
        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(tracker.hasChanges());
        tracker.markSaved();
        count->setFocus();
        QTest::keyClick(count, Qt::Key_Up);
        QVERIFY(tracker.hasChanges());

        // An input added later is watched as well.
        tracker.markSaved();
        auto *later = new CustomTextField({.label = QStringLiteral("Ort")});
        layout->addWidget(later);
        QCoreApplication::processEvents();
        QTest::keyClicks(later->inputWidget(), QStringLiteral("Bonn"));
        QVERIFY(tracker.hasChanges());
    }

    // A chip removed by its ✕ is a change, also while its field never had the focus and so is never
    // left; the chips the form is filled with are none.
    void aChipRemovedByItsCrossCounts()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        // The form's first field takes the focus.
        layout->addWidget(new CustomTextField({.label = QStringLiteral("Notiz")}));
        auto *faults = new CustomTextField({.label = QStringLiteral("Fehler"),
                                            .fillOnSelect = false,
                                            .multiSelect = true,
                                            .suggestions = [](QString) -> QCoro::Task<SuggestionResult> {
                                                co_return SuggestionResult{};
                                            }});
        // As the pages do: a chip chosen again goes.
        QObject::connect(faults, &CustomTextField::selected, faults, [faults](std::optional<SuggestionItem> item) {
            QList<SuggestionItem> chips = faults->chips();
            chips.removeIf([&](const SuggestionItem &chip) { return item && chip.text == item->text; });
            faults->setChips(chips);
        });
        layout->addWidget(faults);
        FormChangeTracker tracker(&form);
        form.show();
        QApplication::setActiveWindow(&form);
        QVERIFY(QTest::qWaitForWindowActive(&form));
        faults->setChips({{QStringLiteral("Displaybruch"), 1}, {QStringLiteral("Akku schwach"), 2}});
        QVERIFY(!tracker.hasChanges());

        auto *cross = faults->findChildren<QAbstractButton *>(QStringLiteral("chipDeleteButton")).value(0);
        QVERIFY(cross);
        QTRY_VERIFY(cross->isVisible());
        QVERIFY(!faults->inputHasFocus());
        QTest::mouseClick(cross, Qt::LeftButton, {}, cross->rect().center());
        QCOMPARE(faults->chips().size(), 1);
        QVERIFY(!faults->inputHasFocus());
        QVERIFY(tracker.hasChanges());
    }

    void anInputTypedIntoAsSoonAsItIsMadeCounts()
    {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        auto *cards = new QWidget();
        layout->addWidget(cards);
        FormChangeTracker tracker(&form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A card and its price input made and typed into before control returns to the event loop.
        auto *card = new QWidget(cards);
        auto *price = new QLineEdit(new QWidget(card));
        price->setFocus();
        QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
        QVERIFY(!tracker.hasChanges());
        QTest::keyClicks(price, QStringLiteral("129,9"));
        QVERIFY(tracker.hasChanges());
    }
};

MORVANTIS_TEST(UnsavedChangesTest)
#include "unsaved_changes_test.moc"
