// The real program against the test backend with the demo shop: a worker creates a customer, gives it
// a business login and finds it with the business filter.
//
// With MORVANTIS_SCREENSHOT_DIR set, the list, the editor and the business dialog are saved there in
// light and dark mode.

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "core/utils/pending_work.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/blocs/customer_bloc.h"
#include "features/customers/screens/add_customer_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_bloc.h"
#include "navigation/home/home_event.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "shell/version_overlay.h"
#include "support/demo_data.h"
#include "support/routes/demo_shop_routes.h"
#include "support/run_until_idle.h"
#include "support/shown_whole.h"
#include "support/test_main.h"

using namespace customers;
using namespace home;
using namespace store;

using namespace Qt::StringLiterals;

class CustomersEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    static void grab(QWidget *widget, const QString &name) { wholeprogram::screenshot(widget, name); }

    static QDialog *openDialog(const QString &name) { return qobject_cast<QDialog *>(wholeprogram::openFrame(name)); }

    // Starts the program, signs in and opens the customer list from the side bar; null when a step does
    // not come in time.
    QWidget *signInToCustomers(bool dark = false, QSize window = {1400, 900})
    {
        auto *home = signInToDemo(dark, window);
        if (!home)
            return nullptr;
        for (SideBarButton *button : home->sideBar()->buttons()) {
            if (button->entry().page == HomeStatus::customers)
                QTest::mouseClick(button, Qt::LeftButton);
        }
        QWidget *page = nullptr;
        const bool shown =
            QTest::qWaitFor([&] { return (page = home->currentPage()) && page->objectName() == u"customersScreen"_s; });
        return shown ? page : nullptr;
    }

private Q_SLOTS:
    void init() { setUpDemo(); }
    void cleanup() { tearDownDemo(); }

    void aNewCustomerGetsABusinessLoginAndIsFoundByTheFilter_data() { wholeprogram::lightAndDarkRows(); }

    void aNewCustomerGetsABusinessLoginAndIsFoundByTheFilter()
    {
        QFETCH(bool, dark);
        AppHarness &harness = *m_harness;
        QWidget *page = signInToCustomers(dark);
        QVERIFY(page);
        auto *list = page->findChild<CustomerBloc *>();
        QTRY_COMPARE(list->state().status, CustomerStatus::loaded);
        QVERIFY(list->state().totalDocumentCount.value_or(0) >= 3);
        grab(&harness.view(), u"customers_list"_s);

        page->findChild<ContainerIconButton *>(u"addButton"_s)->click();
        PageStack *stack = PageStack::of(page);
        QTRY_VERIFY(qobject_cast<AddCustomerScreen *>(stack->top()));
        auto *editor = qobject_cast<AddCustomerScreen *>(stack->top());
        editor->findChild<CustomTextField *>(u"firstNameField"_s)->setText(u"Greta"_s);
        editor->findChild<CustomTextField *>(u"lastNameField"_s)->setText(u"Lindqvist"_s);
        editor->findChild<CustomTextField *>(u"firmField"_s)->setText(u"Lindqvist Design"_s);
        editor->findChild<CustomTextField *>(u"emailField"_s)->setText(u"greta@lindqvist.example"_s);
        editor->findChild<ContainerIconButton *>(u"saveButton"_s)->click();
        QTRY_COMPARE(editor->bloc().state().status, AddCustomerStatus::saved);
        const QString number = editor->bloc().state().customer->customerNumber.value_or(QString());
        QVERIFY(!number.isEmpty());
        grab(&harness.view(), u"customer_editor"_s);

        editor->findChild<ContainerIconButton *>(u"b2bButton"_s)->click();
        QDialog *dialog = nullptr;
        QTRY_VERIFY((dialog = openDialog(u"b2bRegistrationDialog"_s)));
        dialog->findChild<ContainerIconButton *>(u"generatePasswordButton"_s)->click();
        grab(dialog, u"b2b_dialog"_s);
        dialog->findChild<ContainerIconButton *>(u"registerB2bButton"_s)->click();
        QTRY_COMPARE(editor->bloc().state().status, AddCustomerStatus::saved);
        QTRY_VERIFY(editor->bloc().state().customer->isB2b());
        QCOMPARE(AddCustomerScreen::titleFor(editor->bloc().state()), u"B2B Kunde bearbeiten"_s);
        const auto stored = harness.backend().record(u"customers"_s, number);
        QVERIFY(stored && stored->value("b2b_code", Json()).is_string());

        editor->findChild<QToolButton *>(u"backButton"_s)->click();
        QTRY_COMPARE(stack->top(), stack->root());
        page->findChild<ContainerIconButton *>(u"onlyB2bFilterButton"_s)->click();
        QTRY_VERIFY(list->state().onlyB2b && list->state().status == CustomerStatus::loaded);
        const QList<Customer> shown = list->state().data.value_or(QList<Customer>{});
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(),
                            [&](const Customer &customer) { return customer.customerNumber == number; }));
        QVERIFY(std::all_of(shown.cbegin(), shown.cend(), [](const Customer &customer) { return customer.isB2b(); }));
        // The list's reload on the way back may arrive after the filtered request.
        const QList<BackendRequest> asked = harness.backend().requests("GET", u"/customers"_s);
        QVERIFY(std::any_of(asked.cbegin(), asked.cend(), [](const BackendRequest &request) {
            return request.query.toString(QUrl::FullyEncoded) ==
                   u"take=25&skip=0&all=&b2b=notnull&category_inverted=supplier"_s;
        }));
        grab(&harness.view(), u"customers_b2b_filter"_s);
    }

    // A save the backend refuses is told in the window's notice strip below the page: on a small screen and
    // on a window 800 wide "Kunde speichern" stays uncovered and a click at its place reaches it,
    // and the second try saves; the window keeps its size.
    void theSaveButtonStaysWithinReachWhileANoticeShows_data()
    {
        QTest::addColumn<QSize>("window");
        QTest::newRow("1280×720") << QSize(1280, 720);
        QTest::newRow("800×720") << QSize(800, 720);
    }
    void theSaveButtonStaysWithinReachWhileANoticeShows()
    {
        QFETCH(QSize, window);
        AppHarness &harness = *m_harness;
        QWidget *page = signInToCustomers(false, window);
        QVERIFY(page);
        page->findChild<ContainerIconButton *>(u"addButton"_s)->click();
        PageStack *stack = PageStack::of(page);
        QTRY_VERIFY(qobject_cast<AddCustomerScreen *>(stack->top()));
        auto *editor = qobject_cast<AddCustomerScreen *>(stack->top());
        editor->findChild<CustomTextField *>(u"firstNameField"_s)->setText(u"Greta"_s);
        editor->findChild<CustomTextField *>(u"lastNameField"_s)->setText(u"Lindqvist"_s);
        auto *save = editor->findChild<ContainerIconButton *>(u"saveButton"_s);
        // Scrolled down to the buttons, as a worker does on a screen that does not show the whole form.
        auto *scroll = editor->findChild<QScrollArea *>(u"customerFormScroll"_s);
        QVERIFY(scroll);
        runUntilIdle(); // the first field took the focus, which scrolls it into view
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QTRY_VERIFY(save->isVisible() && !save->visibleRegion().isEmpty());
        QVERIFY(reachedAtItsPlace(save));
        harness.backend().respond("POST", u"/customers"_s, BackendResponse::error(500, u"Interner Fehler"_s), 1);

        QTest::mouseClick(reachedAtItsPlace(save), Qt::LeftButton);
        FlushBar *notice = nullptr;
        QTRY_VERIFY([&] {
            for (FlushBar *bar : harness.view().findChildren<FlushBar *>())
                if (bar->isVisible() && bar->title() == u"Fehler"_s)
                    notice = bar;
            return notice != nullptr;
        }());
        runUntilIdle();
        grab(&harness.view(), u"customer_editor_notice"_s);
        QCOMPARE(harness.view().size(), window);
        const QRect shown(notice->mapTo(notice->window(), QPoint(0, 0)), notice->size());
        QVERIFY(shownWhole(notice));
        QVERIFY(notice->height() >= notice->layout()->totalHeightForWidth(notice->width()));
        const QRect place(save->mapTo(save->window(), QPoint(0, 0)), save->size());
        QVERIFY2(!place.intersects(shown), qPrintable(u"%1,%2 %3×%4 under the notice"_s.arg(place.x())
                                                          .arg(place.y())
                                                          .arg(place.width())
                                                          .arg(place.height())));
        QVERIFY(shownWhole(save));
        QWidget *hit = reachedAtItsPlace(save);
        QVERIFY(hit);
        const qsizetype tries = harness.backend().requests("POST", u"/customers"_s).size();
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(save, save->rect().center()));
        QTRY_COMPARE(harness.backend().requests("POST", u"/customers"_s).size(), tries + 1);
        QTRY_COMPARE(editor->bloc().state().status, AddCustomerStatus::saved);
        QVERIFY(notice->isVisible());
    }

    // A salutation begun in "Anrede" and confirmed with Return, left with Tab, or left by the hand that
    // moves down across the open list to click "Firma", is stored as the salutation that was begun, never
    // as the first of the list nor as typed.
    void aBegunSalutationIsStoredAsBegun_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("listed"); // the list has answered the typed text when the key comes
        QTest::addColumn<int>("key");     // 0: the hand clicks "Firma"
        QTest::addColumn<bool>("acrossTheList");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Fr, Tab") << u"Fr"_s << false << int(Qt::Key_Tab) << false << u"Frau"_s;
        QTest::newRow("Fr, listed, Tab") << u"Fr"_s << true << int(Qt::Key_Tab) << false << u"Frau"_s;
        QTest::newRow("Frau, listed, Return") << u"Frau"_s << true << int(Qt::Key_Return) << false << u"Frau"_s;
        QTest::newRow("he, Tab") << u"he"_s << false << int(Qt::Key_Tab) << false << u"Herr"_s;
        QTest::newRow("none of them, Tab") << u"Dr."_s << false << int(Qt::Key_Tab) << false << QString();
        QTest::newRow("Fr, the hand crosses the list to Firma") << u"Fr"_s << true << 0 << true << u"Frau"_s;
        QTest::newRow("He, the hand crosses the list to Firma") << u"He"_s << true << 0 << true << u"Herr"_s;
        QTest::newRow("He, the hand goes straight to Firma") << u"He"_s << true << 0 << false << u"Herr"_s;
    }

    void aBegunSalutationIsStoredAsBegun()
    {
        QFETCH(QString, typed);
        QFETCH(bool, listed);
        QFETCH(int, key);
        QFETCH(bool, acrossTheList);
        QFETCH(QString, stored);
        AppHarness &harness = *m_harness;
        QWidget *page = signInToCustomers();
        QVERIFY(page);
        QTest::mouseClick(page->findChild<ContainerIconButton *>(u"addButton"_s), Qt::LeftButton);
        PageStack *stack = PageStack::of(page);
        AddCustomerScreen *editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<AddCustomerScreen *>(stack->top())));
        QApplication::setActiveWindow(editor->window());
        auto *salutation = editor->findChild<CustomTextField *>(u"salutationField"_s);
        QTRY_VERIFY(salutation->inputHasFocus());
        QTest::keyClicks(salutation->inputWidget(), typed);
        if (listed) {
            QTRY_VERIFY(salutation->findChild<QWidget *>(u"suggestionList"_s)->isVisible());
            QCOMPARE(salutation->highlightedIndex(), 0);
        }
        if (key) {
            QTest::keyClick(salutation->inputWidget(), Qt::Key(key));
        } else {
            auto *firm = editor->findChild<CustomTextField *>(u"firmField"_s);
            if (acrossTheList) {
                // Down from the input over each row of the open list, then on to "Firma" below it.
                QTest::mouseMove(salutation->inputWidget(), QPoint(30, 5));
                for (QWidget *row : salutation->findChildren<QWidget *>(u"suggestionRow"_s)) {
                    if (row->isVisible())
                        QTest::mouseMove(row, QPoint(30, row->height() / 2));
                }
                QVERIFY(salutation->highlightedIndex() >= 0);
            }
            QTest::mouseMove(firm->inputWidget(), QPoint(30, 8));
            QTest::mouseClick(firm->inputWidget(), Qt::LeftButton, {}, QPoint(30, 8));
            QTRY_VERIFY(firm->inputHasFocus());
        }
        auto *lastName = editor->findChild<CustomTextField *>(u"lastNameField"_s);
        QTRY_COMPARE(salutation->text(), stored);
        QTRY_VERIFY(!salutation->inputHasFocus());
        lastName->focusInput();
        QTest::keyClicks(lastName->inputWidget(), u"Lindqvist"_s);
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(harness.backend().requests("POST", u"/customers"_s).size(), 1);
        const Json sent = harness.backend().requests("POST", u"/customers"_s).first().json();
        QCOMPARE(QString::fromStdString(sent.value("salutation", std::string())), stored);
        QCOMPARE(QString::fromStdString(sent.value("last_name", std::string())), u"Lindqvist"_s);
    }

    // Closing the window while a customer's save is on its way waits for the backend's answer instead of
    // asking to discard what is being saved: the window goes once the customer is stored, and stays,
    // saying so in German and with the typed name still in its field, when the backend refuses it or the
    // connection drops before its answer.
    void closingTheWindowWaitsForASaveOnItsWay_data()
    {
        QTest::addColumn<BackendResponse>("refusal"); // none: the slow backend stores the customer
        QTest::addColumn<QString>("told");            // what the window says it could not save
        QTest::newRow("stored late") << BackendResponse{} << QString();
        QTest::newRow("refused late")
            << BackendResponse::error(500, u"Datenbank nicht erreichbar"_s).delayed(std::chrono::milliseconds(1500))
            << u"Der Server meldet einen Fehler (Status 500): Datenbank nicht erreichbar"_s;
        QTest::newRow("dropped late") << BackendResponse::dropConnection().delayed(std::chrono::milliseconds(1500))
                                      << u"Die Verbindung zum Server brach ab, bevor er antwortete. Ob gespeichert "
                                         u"wurde, ist nicht bekannt: Bitte sehen Sie in der Liste nach, bevor Sie "
                                         u"erneut speichern."_s;
    }

    void closingTheWindowWaitsForASaveOnItsWay()
    {
        QFETCH(BackendResponse, refusal);
        QFETCH(QString, told);
        const bool refused = !told.isEmpty();
        AppHarness &harness = *m_harness;
        QWidget *page = signInToCustomers();
        QVERIFY(page);
        if (refused)
            harness.backend().respond("POST", u"/customers"_s, refusal, 1);
        else
            harness.backend().delayRoute("POST", u"/customers"_s, std::chrono::milliseconds(1500), 1);
        QTest::mouseClick(page->findChild<ContainerIconButton *>(u"addButton"_s), Qt::LeftButton);
        PageStack *stack = PageStack::of(page);
        AddCustomerScreen *editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<AddCustomerScreen *>(stack->top())));
        auto *lastName = editor->findChild<CustomTextField *>(u"lastNameField"_s);
        lastName->focusInput();
        QTest::keyClicks(lastName->inputWidget(), u"Lindqvist"_s);
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(harness.backend().requests("POST", u"/customers"_s).size(), 1);

        QVERIFY(!harness.closeFromDesktop());
        QVERIFY(!openDialog(u"discardChangesDialog"_s));
        QCOMPARE(harness.endingMessage(), u"Morvantis wird beendet …\nWartet auf: Kunde wird gespeichert"_s);
        QVERIFY(!harness.closeFromDesktop()); // a second close waits as well
        if (!refused) {
            QTRY_VERIFY_WITH_TIMEOUT(!harness.view().isVisible(), 10000);
            QVERIFY(!openDialog(u"discardChangesDialog"_s));
            const std::vector<Json> stored = harness.backend().records(u"customers"_s);
            QVERIFY(std::any_of(stored.cbegin(), stored.cend(),
                                [](const Json &customer) { return customer.value("last_name", "") == "Lindqvist"; }));
            return;
        }
        QTRY_VERIFY2_WITH_TIMEOUT(
            notices().contains(
                u"Morvantis wurde nicht beendet: Nicht alles wurde gespeichert. Kunde wird gespeichert: "_s + told),
            qPrintable(notices().join(u'|')), 10000);
        QVERIFY(harness.view().isVisible());
        QVERIFY(harness.endingMessage().isEmpty());
        QCOMPARE(stack->top(), editor);
        QCOMPARE(lastName->text(), u"Lindqvist"_s);
        grab(&harness.view(), u"customer_save_refused_at_close"_s);
        // The worker may try again: nothing is left that the close waits for.
        QVERIFY(!harness.closeFromDesktop());
        QTRY_VERIFY(openDialog(u"discardChangesDialog"_s));
    }

    // The connection drops after "Kunde speichern" went out and before the backend answered, once after
    // the backend stored the customer and once before. The save is sent once; the page looks for the
    // customer and says what it found, in German, with the typed data still there; saving again is the
    // worker's choice.
    void aSaveWhoseAnswerIsLostIsSentOnceAndLookedFor_data()
    {
        QTest::addColumn<bool>("storedBeforeTheDrop");
        QTest::newRow("stored, then dropped") << true;
        QTest::newRow("dropped before storing") << false;
    }

    void aSaveWhoseAnswerIsLostIsSentOnceAndLookedFor()
    {
        QFETCH(bool, storedBeforeTheDrop);
        AppHarness &harness = *m_harness;
        QWidget *page = signInToCustomers();
        QVERIFY(page);
        TestBackend &backend = harness.backend();
        backend.route("POST", u"/customers"_s,
                      [&backend, storedBeforeTheDrop](const BackendRequest &request) {
                          if (storedBeforeTheDrop)
                              backend.createRecord(u"customers"_s, request.json());
                          return BackendResponse::dropConnection();
                      },
                      {.times = 1});
        const auto doubles = [&backend] {
            const std::vector<Json> stored = backend.records(u"customers"_s);
            return std::count_if(stored.cbegin(), stored.cend(),
                                 [](const Json &customer) { return customer.value("last_name", "") == "Doppelt"; });
        };

        QTest::mouseClick(page->findChild<ContainerIconButton *>(u"addButton"_s), Qt::LeftButton);
        PageStack *stack = PageStack::of(page);
        AddCustomerScreen *editor = nullptr;
        QTRY_VERIFY((editor = qobject_cast<AddCustomerScreen *>(stack->top())));
        for (const auto &[field, text] :
             {std::pair{u"firstNameField"_s, u"Dora"_s}, {u"lastNameField"_s, u"Doppelt"_s}}) {
            auto *edit = editor->findChild<CustomTextField *>(field);
            edit->focusInput();
            QTest::keyClicks(edit->inputWidget(), text);
        }
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);

        const QString told = storedBeforeTheDrop
                                 ? u"In der Kundenliste steht „Dora Doppelt“ mit der Kundennummer"_s
                                 : u"Der Kunde wurde nicht gespeichert; Sie können ihn erneut speichern."_s;
        QTRY_VERIFY2(editor->bloc().state().message.value_or(QString()).contains(told),
                     qPrintable(editor->bloc().state().message.value_or(QString())));
        QCOMPARE(editor->bloc().state().status, AddCustomerStatus::error);
        QVERIFY(
            editor->bloc().state().message->startsWith(u"Die Verbindung zum Server brach ab, bevor er antwortete. "_s));
        QCOMPARE(backend.requests("POST", u"/customers"_s).size(), 1);
        QCOMPARE(doubles(), storedBeforeTheDrop ? 1 : 0);
        QCOMPARE(editor->findChild<CustomTextField *>(u"lastNameField"_s)->text(), u"Doppelt"_s);
        // One list of notices for both ends of the search: each call builds a list of its own.
        QTRY_VERIFY(notices().join(u'\n').contains(told));
        for (const QString &notice : notices())
            QVERIFY2(!notice.contains(u"127.0.0.1"_s) && !notice.contains(u"Error"_s), qPrintable(notice));
        QCOMPARE(PendingWork::instance().count(), 0);
        if (storedBeforeTheDrop)
            return;

        // Told that it was not stored, the worker saves again: it is stored once.
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_COMPARE(editor->bloc().state().status, AddCustomerStatus::saved);
        QCOMPARE(doubles(), 1);
    }
};

MORVANTIS_TEST(CustomersEndToEndTest)
#include "customers_end_to_end_test.moc"
