// The real program against the test backend with the demo shop: how the program ends and how a page is
// left while what the worker did is on its way. The desktop's end of the session (SIGTERM, the session
// manager) runs the window's own ending; leaving a page whose save runs waits for the save instead of
// asking to discard it; and a backend that never answers keeps neither the page nor the window's close
// from being left, once the worker agrees to what is not known.

#include <csignal>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QScopeGuard>
#include <QTemporaryDir>

#include "app/session_ending.h"
#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "core/utils/file_helpers.h"
#include "core/utils/pending_work.h"
#include "features/customers/screens/add_customer_screen.h"
#include "navigation/home/home_bloc.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "support/test_main.h"

using namespace customers;
using namespace home;

using namespace Qt::StringLiterals;

class SessionEndingEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    static QDialog *openDialog(const QString &name) { return qobject_cast<QDialog *>(wholeprogram::openFrame(name)); }

    static QString explanationOf(QDialog *dialog)
    {
        auto *body = dialog ? dialog->findChild<ConfirmationBody *>() : nullptr;
        return body ? body->explanation() : QString();
    }

    bool hasCustomer(const std::string &lastName)
    {
        const std::vector<Json> stored = harness().backend().records(u"customers"_s);
        return std::any_of(stored.cbegin(), stored.cend(),
                           [&](const Json &customer) { return customer.value("last_name", "") == lastName; });
    }

    // Signs in, opens "Kunden" from the side bar and "Kunde anlegen", and types "Lindqvist" as the last
    // name; the editor, or null when a step did not come in time.
    AddCustomerScreen *typeNewCustomer()
    {
        HomeScreen *home = signInToDemo(false, {1400, 900});
        if (!home)
            return nullptr;
        QTest::mouseClick(sideBarButton(home, HomeStatus::customers), Qt::LeftButton);
        QWidget *page = nullptr;
        if (!QTest::qWaitFor(
                [&] { return (page = home->currentPage()) && page->objectName() == u"customersScreen"_s; }))
            return nullptr;
        QTest::mouseClick(page->findChild<ContainerIconButton *>(u"addButton"_s), Qt::LeftButton);
        AddCustomerScreen *editor = nullptr;
        if (!QTest::qWaitFor([&] { return (editor = qobject_cast<AddCustomerScreen *>(PageStack::of(page)->top())); }))
            return nullptr;
        auto *lastName = editor->findChild<CustomTextField *>(u"lastNameField"_s);
        lastName->focusInput();
        QTest::keyClicks(lastName->inputWidget(), u"Lindqvist"_s);
        return editor;
    }

    static void save(AddCustomerScreen *editor)
    {
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
    }

    static void back(QWidget *editor)
    {
        QTest::mouseClick(editor->findChild<QAbstractButton *>(u"backButton"_s), Qt::LeftButton);
    }

    // Waits up to `timeout` for `condition` and tells whether the discard question ever stood meanwhile.
    static bool askedWhileWaiting(const std::function<bool()> &condition, int timeout = 10000)
    {
        bool asked = false;
        (void)QTest::qWaitFor(
            [&] {
                asked = asked || openDialog(u"discardChangesDialog"_s) != nullptr;
                return condition();
            },
            timeout);
        return asked || openDialog(u"discardChangesDialog"_s) != nullptr;
    }

private Q_SLOTS:
    void init() { setUpDemo(); }
    void cleanup() { tearDownDemo(); }

    // SIGTERM, as a desktop's logout or shutdown sends it, ends the program as the window's close does: the
    // unsaved customer is asked about first (the window stays until "Verwerfen"), and a save on its way is
    // waited for, the window going once the customer is stored.
    void theDesktopsTerminationSignalEndsAsTheWindowsCloseDoes_data()
    {
        QTest::addColumn<bool>("saving");
        QTest::newRow("typed, not saved") << false;
        QTest::newRow("save on its way") << true;
    }
    void theDesktopsTerminationSignalEndsAsTheWindowsCloseDoes()
    {
        QFETCH(bool, saving);
        AddCustomerScreen *editor = typeNewCustomer();
        QVERIFY(editor);
        if (saving) {
            harness().backend().delayRoute("POST", u"/customers"_s, std::chrono::milliseconds(1500), 1);
            save(editor);
            QTRY_COMPARE(harness().backend().requestCount("POST", u"/customers"_s), 1);
        }

        QCOMPARE(::kill(::getpid(), SIGTERM), 0);
        if (saving) {
            QTRY_COMPARE(harness().endingMessage(), u"Morvantis wird beendet …\nWartet auf: Kunde wird gespeichert"_s);
            QTRY_VERIFY_WITH_TIMEOUT(!harness().view().isVisible(), 10000);
            QVERIFY(hasCustomer("Lindqvist"));
            return;
        }
        QDialog *question = nullptr;
        QTRY_VERIFY((question = openDialog(u"discardChangesDialog"_s)));
        QVERIFY(harness().view().isVisible());
        QTest::mouseClick(question->findChild<QAbstractButton *>(u"discardChangesButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!harness().view().isVisible());
        QVERIFY(!hasCustomer("Lindqvist"));
    }

    // The session manager's request to commit the data runs the same ending; while the ending waits or
    // asks, the session's end is cancelled, and the program ends itself once its ending is done.
    void theSessionManagersRequestEndsAsTheWindowsCloseDoes()
    {
        AddCustomerScreen *editor = typeNewCustomer();
        QVERIFY(editor);
        bool cancelled = false;
        harness().app().sessionEnding().commitDataRequested([&cancelled] { cancelled = true; });
        QVERIFY(cancelled);
        QDialog *question = nullptr;
        QTRY_VERIFY((question = openDialog(u"discardChangesDialog"_s)));
        QTest::mouseClick(question->findChild<QAbstractButton *>(u"discardChangesButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!harness().view().isVisible());

        // With nothing to ask or wait for, the window goes at once and the session goes on ending.
        harness().end();
        harness().start({1400, 900});
        QTRY_COMPARE_WITH_TIMEOUT(harness().screen(), RootScreen::home, 10000);
        cancelled = false;
        harness().app().sessionEnding().commitDataRequested([&cancelled] { cancelled = true; });
        QVERIFY(!cancelled);
        QVERIFY(!harness().view().isVisible());
    }

    // The back arrow right after "Kunde speichern", while the backend is slow to answer: no question
    // whether to discard what is being saved; the page is left once the customer is stored, and stays with
    // the refusal and the typed name when the backend refuses it.
    void leavingAPageWaitsForItsSave_data()
    {
        QTest::addColumn<bool>("refused");
        QTest::newRow("stored late") << false;
        QTest::newRow("refused late") << true;
    }
    void leavingAPageWaitsForItsSave()
    {
        QFETCH(bool, refused);
        AddCustomerScreen *editor = typeNewCustomer();
        QVERIFY(editor);
        PageStack *stack = PageStack::of(editor);
        if (refused)
            harness().backend().respond(
                "POST", u"/customers"_s,
                BackendResponse::error(500, u"Datenbank nicht erreichbar"_s).delayed(std::chrono::milliseconds(1500)),
                1);
        else
            harness().backend().delayRoute("POST", u"/customers"_s, std::chrono::milliseconds(1500), 1);
        save(editor);
        QTRY_COMPARE(harness().backend().requestCount("POST", u"/customers"_s), 1);
        const QPointer<AddCustomerScreen> shown(editor);
        back(editor);

        if (!refused) {
            QVERIFY(!askedWhileWaiting([&] { return stack->top() != shown.data(); }));
            QVERIFY(stack->top() != shown.data());
            QVERIFY(hasCustomer("Lindqvist"));
            return;
        }
        QVERIFY(!askedWhileWaiting([&] {
            return notices().join(u'|').contains(u"Datenbank nicht erreichbar"_s) &&
                   PendingWork::instance().count() == 0;
        }));
        QVERIFY2(notices().join(u'|').contains(u"Datenbank nicht erreichbar"_s), qPrintable(notices().join(u'|')));
        QVERIFY(!askedWhileWaiting([] { return false; }, 300)); // nor once the refusal is shown
        QCOMPARE(stack->top(), shown.data());
        QCOMPARE(editor->findChild<CustomTextField *>(u"lastNameField"_s)->text(), u"Lindqvist"_s);
        QVERIFY(!hasCustomer("Lindqvist"));
    }

    // A save the backend never answers: the back arrow waits for it, a second one names what is not
    // answered and leaves without it once the worker agrees; the late answer changes nothing on the page
    // the worker went to.
    void aPageWhoseSaveIsNotAnsweredCanBeLeft()
    {
        AddCustomerScreen *editor = typeNewCustomer();
        QVERIFY(editor);
        PageStack *stack = PageStack::of(editor);
        QWidget *list = stack->root();
        harness().backend().respond("POST", u"/customers"_s, BackendResponse::hang(), 1);
        save(editor);
        QTRY_COMPARE(harness().backend().hangingCount(), 1);
        const QPointer<AddCustomerScreen> shown(editor);
        back(editor);
        QVERIFY(!askedWhileWaiting([] { return false; }, 300));
        QCOMPARE(stack->top(), shown.data());

        back(editor);
        QDialog *question = nullptr;
        QTRY_VERIFY((question = openDialog(u"discardChangesDialog"_s)));
        QCOMPARE(explanationOf(question),
                 u"Noch keine Antwort auf: Kunde wird gespeichert. Wenn Sie die Seite jetzt verlassen, ist nicht "
                 u"bekannt, ob gespeichert wurde, was Sie eingegeben haben."_s);
        QTest::mouseClick(question->findChild<QAbstractButton *>(u"discardChangesButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!shown);
        QCOMPARE(stack->top(), list);

        const QStringList before = notices();
        harness().backend().releaseHanging(BackendResponse::error(500, u"Datenbank nicht erreichbar"_s));
        QTRY_COMPARE(PendingWork::instance().count(), 0);
        QTRY_VERIFY(harness().networkIdle());
        QCOMPARE(notices(), before);
        QCOMPARE(stack->top(), list);
    }

    // Closing the window while a backup is being made: the close waits until its file is written instead of
    // dropping it without a word.
    void closingTheWindowWaitsForTheBackupBeingMade()
    {
        QTemporaryDir downloads;
        setDownloadsFolderOverride(downloads.path());
        const auto restore = qScopeGuard([] { setDownloadsFolderOverride(std::nullopt); });
        HomeScreen *home = signInToDemo(false, {1400, 900});
        QVERIFY(home);
        QVERIFY(tapSettingsTile(home, u"Backups"_s));
        QWidget *screen = nullptr;
        QTRY_VERIFY((screen = harness().view().findChild<QWidget *>(u"backupScreen"_s)) && screen->isVisible());
        QTest::mouseClick(screen->findChild<QWidget *>(u"createBackupCard"_s), Qt::LeftButton);
        QWidget *create = nullptr;
        QTRY_VERIFY((create = screen->findChild<QWidget *>(u"createButton"_s)) && create->isVisible());
        harness().backend().delayRoute("GET", u"/backup"_s, std::chrono::milliseconds(1500), 1);
        QTest::mouseClick(create, Qt::LeftButton);
        QTRY_COMPARE(harness().backend().requestCount("GET", u"/backup"_s), 1);

        QVERIFY(!harness().closeFromDesktop());
        QCOMPARE(harness().endingMessage(), u"Morvantis wird beendet …\nWartet auf: Datensicherung wird erstellt"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!harness().view().isVisible(), 10000);
        QCOMPARE(QDir(downloads.path()).entryList(QDir::Files).size(), 1);
    }

    // Closing the window while a save is not answered: after the close's patience, or at once on a second
    // close, it names what is not answered and offers to end anyway; "Weiter warten" waits on (and asks
    // again after the patience), "Trotzdem beenden" ends the program.
    void theWindowsCloseOffersToEndWithoutAnAnswer()
    {
        AddCustomerScreen *editor = typeNewCustomer();
        QVERIFY(editor);
        harness().backend().respond("POST", u"/customers"_s, BackendResponse::hang(), 1);
        save(editor);
        QTRY_COMPARE(harness().backend().hangingCount(), 1);
        harness().view().setAnswerPatience(std::chrono::milliseconds(500));

        QVERIFY(!harness().closeFromDesktop());
        QCOMPARE(harness().endingMessage(), u"Morvantis wird beendet …\nWartet auf: Kunde wird gespeichert"_s);
        QDialog *question = nullptr;
        QTRY_VERIFY((question = openDialog(u"endingAnywayDialog"_s)));
        QCOMPARE(explanationOf(question),
                 u"Noch keine Antwort auf: Kunde wird gespeichert.\nWenn Sie Morvantis jetzt beenden, ist nicht "
                 u"bekannt, ob das erledigt wurde; was nicht gespeichert wurde, geht verloren."_s);
        QTest::mouseClick(question->findChild<QAbstractButton *>(u"keepWaitingButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!openDialog(u"endingAnywayDialog"_s));
        QVERIFY(harness().view().isVisible());

        // After the patience once more by itself.
        QTRY_VERIFY((question = openDialog(u"endingAnywayDialog"_s)));
        harness().view().setAnswerPatience(std::chrono::minutes(10));
        QTest::mouseClick(question->findChild<QAbstractButton *>(u"keepWaitingButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!openDialog(u"endingAnywayDialog"_s));
        QCOMPARE(harness().endingMessage(), u"Morvantis wird beendet …\nWartet auf: Kunde wird gespeichert"_s);
        // A second close asks at once.
        QVERIFY(!harness().closeFromDesktop());
        QTRY_VERIFY((question = openDialog(u"endingAnywayDialog"_s)));
        QTest::mouseClick(question->findChild<QAbstractButton *>(u"endAnywayButton"_s), Qt::LeftButton);
        QTRY_VERIFY(!harness().view().isVisible());
        QVERIFY(!openDialog(u"discardChangesDialog"_s));
    }
};

MORVANTIS_TEST(SessionEndingEndToEndTest)
#include "session_ending_end_to_end_test.moc"
