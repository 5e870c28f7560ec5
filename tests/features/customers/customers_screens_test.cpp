// The customer list, editor, dialogs and kiosk built on in-memory repositories (the kiosk against the
// test backend): filters, contact cells, saves, the business access, parents, the Lexware Office
// comparison and the kiosk's PIN and languages.

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/page_stack.h"
#include "customer_repository/api_customer_repository.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/blocs/customer_bloc.h"
#include "features/customers/customer_test_dialogs.h"
#include "features/customers/dialogs/customer_sync_dialog.h"
#include "features/customers/dialogs/parent_customers_dialog.h"
#include "features/customers/fake_customer_repositories.h"
#include "features/customers/screens/add_customer_screen.h"
#include "features/customers/screens/customers_screen.h"
#include "support/rebound_cell.h"
#include "support/test_main.h"

using namespace customers;

namespace {

// Collects every flush bar found anywhere below the window as "title: message". Tests match the
// whole joined string, for example "Fehler: Der Kunde muss ...", so a change to either part of a
// message breaks them.
QStringList customerFlushTexts(QWidget *window)
{
    QStringList texts;
    for (FlushBar *bar : window->findChildren<FlushBar *>())
        texts << bar->title() + QStringLiteral(": ") + bar->message();
    return texts;
}

void pressCustomerButton(QWidget *root, const QString &name)
{
    // The lookup uses the abstract base class, so push buttons, tool buttons and custom buttons
    // are all found by object name. A missing button fails the test under its name, but the check
    // returns from this helper alone, so the calling test runs on to its next line.
    auto *button = root->findChild<QAbstractButton *>(name);
    QVERIFY2(button, qPrintable(name));
    button->click();
}

} // namespace

// Drives the real screens and blocs against fakes. A test fills the fakes, opens a page in the
// stack, presses named buttons or adds bloc events, then reads what the fakes recorded. Blocs and
// repositories answer through the event loop, so results that arrive later are awaited with the
// QTRY macros, while plain checks cover what must already hold at that point.
class CustomersScreensTest : public QObject {
    Q_OBJECT

private:
    // Shared with the blocs under test, so a test can change the scripted answers while a page is
    // open and read the recorded calls afterwards.
    std::shared_ptr<FakeCustomerFeatureRepository> m_customers;
    std::shared_ptr<FakeCustomerJobRepository> m_jobs;
    std::shared_ptr<InteractiveCustomerDialogs> m_dialogs;
    std::unique_ptr<PageStack> m_stack;

    // Names the dialogs member alone; the other services keep their defaults.
    CustomerServices services() const { return {.dialogs = m_dialogs}; }

    // An editor as the root of a shown window; `closeOnSave` pushes it above an empty root instead.
    AddCustomerScreen *openEditor(std::optional<Customer> customer, bool closeOnSave = false)
    {
        // The screen needs a reference to its bloc, so the bloc is built first and handed to the
        // screen as a child afterwards. The two are then destroyed together, and the reference
        // stays valid for the screen's whole life.
        auto *bloc = new AddCustomerBloc(m_customers, m_jobs, customer);
        auto *editor = new AddCustomerScreen(*bloc, services(), {.closeOnSave = closeOnSave});
        bloc->setParent(editor);
        if (closeOnSave) {
            // A page that closes itself needs something below it to return to. It also has to be a
            // pushed page, because the tests look for it in pushedPages() to tell whether it
            // closed.
            m_stack->setRoot(new QWidget);
            m_stack->push(editor);
        } else {
            m_stack->setRoot(editor);
        }
        return editor;
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so recorded calls
    // and scripted failures do not carry over from one case to the next.
    void init()
    {
        m_customers = std::make_shared<FakeCustomerFeatureRepository>();
        m_jobs = std::make_shared<FakeCustomerJobRepository>();
        m_dialogs = std::make_shared<InteractiveCustomerDialogs>();
        m_stack = std::make_unique<PageStack>();
        m_stack->resize(1300, 900);
        // The stack is shown so that its pages are laid out and their cell widgets and flush bars
        // can be found and clicked.
        m_stack->show();
    }

    // Destroys the window together with the pages and the blocs they own, while the fakes those
    // blocs use still exist.
    void cleanup() { m_stack.reset(); }

    void bothFiltersGoIntoTheQueryPath()
    {
        // An empty search still sends the "all" parameter without a value, and the paging comes
        // from the default options: 25 records from offset 0. Both filters must appear side by
        // side, neither replacing the other.
        CustomerQueryOptions options;
        options.onlyB2b = true;
        options.showSupplier = true;
        QCOMPARE(ApiCustomerRepository::queryPath(QString(), options),
                 QStringLiteral("/customers?take=25&skip=0&all=&b2b=notnull&category=supplier"));
    }

    // Walks one list page through filters, search, topic messages and reset. After each step it
    // checks the last recorded query, because the state alone would not show what was asked of the
    // repository.
    void filtersResetAndTopicReloadsKeepSearchAndFilters()
    {
        CustomerBloc bloc(m_customers, m_jobs);
        auto *page = new CustomersScreen(bloc, services());
        m_stack->setRoot(page);
        bloc.add(LoadCustomer{});
        QTRY_COMPARE(bloc.state().status, CustomerStatus::loaded);
        // Without this subscription the messages published further down would not reach the bloc
        // and no reload would follow.
        bloc.add(CustomerSubscribe{});
        pressCustomerButton(page, QStringLiteral("onlyB2bFilterButton"));
        QTRY_VERIFY(bloc.state().onlyB2b);
        pressCustomerButton(page, QStringLiteral("supplierFilterButton"));
        QTRY_COMPARE(bloc.state().status, CustomerStatus::loaded);
        // In a recorded query, first is the search text and second the options. An unset filter
        // counts as off here, so the check passes only when the filter was really sent.
        QVERIFY(m_customers->queries.last().second.onlyB2b.value_or(false));
        QVERIFY(m_customers->queries.last().second.showSupplier.value_or(false));

        auto *search = page->findChild<CustomTextField *>(QStringLiteral("searchField"));
        // The keys go to the inner input widget, since that is what receives typing, so the search
        // takes the same path as for a user.
        QTest::keyClicks(search->inputWidget(), QStringLiteral("Mu"));
        QTRY_COMPARE(bloc.state().query, QStringLiteral("Mu"));
        QTRY_COMPARE(bloc.state().status, CustomerStatus::loaded);
        // Taken only once the list has loaded, so that a query still belonging to the search is
        // not counted as the reload the message triggers.
        const qsizetype before = m_customers->queries.size();
        m_customers->topic.publish({QStringLiteral("update"), {}});
        QTRY_COMPARE(m_customers->queries.size(), before + 1);
        QCOMPARE(m_customers->queries.last().first, QStringLiteral("Mu"));
        QVERIFY(m_customers->queries.last().second.onlyB2b.value_or(false));
        QVERIFY(m_customers->queries.last().second.showSupplier.value_or(false));

        // An import announces every record it stores: the burst asks for the page once, and once more
        // for what came while that answer was on its way, not once per message.
        QTRY_COMPARE(bloc.state().status, CustomerStatus::loaded);
        const qsizetype beforeBurst = m_customers->queries.size();
        for (int message = 0; message < 200; ++message)
            m_customers->topic.publish({QStringLiteral("create"), {}});
        QTRY_COMPARE(m_customers->queries.size(), beforeBurst + 2);
        // The count is compared again after loading has finished. The first comparison would
        // already pass on reaching two, so a late third query would show up only here.
        QTRY_COMPARE(bloc.state().status, CustomerStatus::loaded);
        QCOMPARE(m_customers->queries.size(), beforeBurst + 2);

        // Reset clears the search text and the supplier filter but leaves the business filter on.
        pressCustomerButton(page, QStringLiteral("resetButton"));
        QTRY_VERIFY(!bloc.state().showSupplier);
        QTRY_COMPARE(bloc.state().status, CustomerStatus::loaded);
        QVERIFY(bloc.state().onlyB2b);
        QCOMPARE(m_customers->queries.last().first, QString());
        // The fallback is true on purpose: the option has to be sent as an explicit false, and an
        // unset one fails the check.
        QVERIFY(!m_customers->queries.last().second.showSupplier.value_or(true));
        // Closing must end the topic subscription exactly once; the fake counts those calls.
        bloc.close();
        QCOMPARE(m_customers->cancelled, 1);
    }

    // With no mobile number the phone cell shows the telephone number instead. A click then copies
    // that number to the clipboard, reports it in a flush bar and opens no link.
    void thePhoneCellFallsBackToTheTelephoneAndADesktopTapCopies()
    {
        Customer customer = customerFixture(QStringLiteral("10001"), QStringLiteral("Koch"));
        customer.mobile.clear();
        customer.telephone = QStringLiteral("030 4412 8830");
        Customer parent = customerFixture(QStringLiteral("10002"), QStringLiteral("Mutter"));
        customer.parentCustomers = {parent};
        m_customers->customers = {customer};
        CustomerBloc bloc(m_customers, m_jobs);
        auto *page = new CustomersScreen(bloc, services());
        m_stack->setRoot(page);
        bloc.add(LoadCustomer{});
        QTRY_COMPARE(bloc.state().status, CustomerStatus::loaded);
        // Cells are addressed by column position: 1 is the customer type, 2 the parents and 10 the
        // phone. Moving a column means changing these numbers, and those in the takeover test
        // below.
        const QList<TableCell> cells = page->cells(0);
        QCOMPARE(cells.at(10).text, QStringLiteral("030 4412 8830"));
        // The fixture sets no business code, which makes this customer a B2C one.
        QCOMPARE(cells.at(1).toolTip, QStringLiteral("B2C Kunde"));
        QCOMPARE(cells.at(2).toolTip, QStringLiteral("1 Übergeordnete\nKunden"));
        // The cell button is created by the table after the data has loaded, so the test waits for
        // it before clicking.
        QTRY_VERIFY(page->findChild<QPushButton *>(QStringLiteral("phoneCellButton")));
        page->findChild<QPushButton *>(QStringLiteral("phoneCellButton"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("030 4412 8830"));
        QVERIFY(customerFlushTexts(m_stack->window())
                    .contains(QStringLiteral("Kopiert: Die Telefonnummer wurde in die Zwischenablage kopiert")));
        QVERIFY(m_dialogs->openedUrls.isEmpty());
    }

    // The next page takes over a page's links and buttons: one built for another customer and given this
    // one is the one built for it, and acts on it.
    void rowWidgetsTakenOverFromAnotherCustomerAreItsOwn()
    {
        // One customer has short contact values and the other long ones, so text, tooltip or size
        // left over from the previous customer would show as a difference.
        Customer brief = customerFixture(QStringLiteral("10001"), QStringLiteral("Koch"));
        brief.email = QStringLiteral("k@example.de");
        brief.mobile = QStringLiteral("0170 1");
        Customer lengthy = customerFixture(QStringLiteral("10002"), QStringLiteral("Lehmann"));
        lengthy.email = QStringLiteral("eine.sehr.lange.adresse.die.nicht.in.die.zelle.passt@beispiel-werkstatt.de");
        lengthy.mobile = QStringLiteral("0171 99 88 77 66 55");
        m_customers->customers = {brief, lengthy};
        CustomerBloc bloc(m_customers, m_jobs);
        auto *page = new CustomersScreen(bloc, services());
        m_stack->setRoot(page);
        bloc.add(LoadCustomer{});
        QTRY_COMPARE(bloc.state().status, CustomerStatus::loaded);
        QCOMPARE(page->recordCount(), 2);
        QWidget host;
        host.show();
        // Both directions are tried, short to long and long to short. For the pair 0 to 1, the
        // widget is built for Koch, given Lehmann's cell, and must then copy Lehmann's address and
        // open his editor.
        for (const auto &[from, to] : {std::pair{0, 1}, std::pair{1, 0}}) {
            const QString target = to == 0 ? brief.email : lengthy.email;
            for (const int column : {9, 10, 11, 12}) {
                // Takes the same column from both rows and returns the reused widget together with
                // a description of how it differs; an empty description means no difference was
                // found.
                const ReboundCell cell = reboundCell(page->cells(from)[column], page->cells(to)[column], &host);
                QVERIFY2(
                    cell.difference.isEmpty(),
                    qPrintable(
                        QStringLiteral("%1 to %2, column %3: %4").arg(from).arg(to).arg(column).arg(cell.difference)));
                // Looking right is not enough: the click handler must have moved to the new
                // customer too. Column 9 copies the email address.
                if (column == 9) {
                    qobject_cast<QAbstractButton *>(cell.rebound.get())->click();
                    QCOMPARE(QGuiApplication::clipboard()->text(), target);
                }
                // Column 12 opens the editor, and the customer in its bloc shows which row the
                // button acted on.
                if (column == 12) {
                    qobject_cast<QAbstractButton *>(cell.rebound.get())->click();
                    QTRY_VERIFY(m_stack->findChild<AddCustomerBloc *>());
                    auto *editor = m_stack->findChild<AddCustomerBloc *>();
                    QVERIFY(editor->state().customer);
                    QCOMPARE(editor->state().customer->email, target);
                    m_stack->popAll();
                    // The popped editor may be deleted later, so the test waits until its bloc is
                    // gone. Otherwise the next round could find the old bloc and compare the wrong
                    // customer.
                    QTRY_VERIFY(!m_stack->findChild<AddCustomerBloc *>());
                }
            }
        }
    }

    // The expected strings are fully encoded. In the second row the question mark must become %3F,
    // so that "?cc=" stays part of the address; in the third row each blank becomes %20 and the
    // plus sign stays.
    void contactLinksCarryTheirValueEncoded_data()
    {
        QTest::addColumn<QString>("scheme");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain address") << "mailto"
                                       << "a@b.de"
                                       << "mailto:a@b.de";
        QTest::newRow("no added recipient") << "mailto"
                                            << "a@b.de?cc=x@y.de"
                                            << "mailto:a@b.de%3Fcc=x@y.de";
        QTest::newRow("phone with blanks") << "tel"
                                           << "+49 30 1234"
                                           << "tel:+49%2030%201234";
    }

    void contactLinksCarryTheirValueEncoded()
    {
        QFETCH(QString, scheme);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        const QUrl url = CustomersScreen::contactUrl(scheme, value);
        QCOMPARE(url.toString(QUrl::FullyEncoded), expected);
        // A query part would mean that text from the stored value had been read as link
        // parameters, such as a further recipient.
        QVERIFY(!url.hasQuery());
    }

    // The category shown in the editor is German, the saved one a fixed key. "Lieferant" gives
    // "supplier" even with a firm; for "Kunde" the firm decides, so "Koch GmbH" gives "company"
    // and an empty firm "person".
    void aSaveWritesTheCategory_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("firm");
        QTest::addColumn<QString>("saved");
        QTest::newRow("supplier") << "Lieferant"
                                  << "Teile GmbH"
                                  << "supplier";
        QTest::newRow("company") << "Kunde"
                                 << "Koch GmbH"
                                 << "company";
        QTest::newRow("person") << "Kunde"
                                << ""
                                << "person";
    }

    void aSaveWritesTheCategory()
    {
        QFETCH(QString, category);
        QFETCH(QString, firm);
        QFETCH(QString, saved);
        // Without a customer the editor starts a new one, so saving goes through createCustomer
        // and not updateCustomer.
        AddCustomerScreen *editor = openEditor(std::nullopt);
        // The category is set through the bloc and the names through their fields, so the save has
        // to bring both together.
        editor->bloc().add(add_customer::ChangeCategory{category});
        editor->findChild<CustomTextField *>(QStringLiteral("lastNameField"))->setText(QStringLiteral("Koch"));
        editor->findChild<CustomTextField *>(QStringLiteral("firmField"))->setText(firm);
        pressCustomerButton(editor, QStringLiteral("saveButton"));
        QTRY_COMPARE(m_customers->created.size(), 1);
        QCOMPARE(m_customers->created.first().category, saved);
        // Saved without closeOnSave, the page goes on editing the new customer.
        QTRY_COMPARE(editor->bloc().state().status, AddCustomerStatus::saved);
        QCOMPARE(AddCustomerScreen::titleFor(editor->bloc().state()), QStringLiteral("Kunde bearbeiten"));
    }

    // A business account needs an email address, so the button must stop before any dialog is
    // shown. The message is checked without waiting, which means it has to appear during the click
    // itself.
    void theBusinessButtonNeedsAnEmailAddress()
    {
        Customer customer = customerFixture(QStringLiteral("10001"), QStringLiteral("Koch"));
        customer.email.clear();
        AddCustomerScreen *editor = openEditor(customer);
        pressCustomerButton(editor, QStringLiteral("b2bButton"));
        QVERIFY(customerFlushTexts(m_stack->window())
                    .contains(QStringLiteral("Fehler: Der Kunde muss eine E-Mail-Adresse haben, um ihn als B2B Kunden "
                                             "registrieren zu können.")));
        QVERIFY(m_dialogs->shownDialogs.isEmpty());
    }

    void savingAnEmptyPasswordRemovesTheBusinessCode()
    {
        Customer customer = customerFixture(QStringLiteral("10001"), QStringLiteral("Koch"));
        // An existing code makes the dialog open as an edit: the password is filled in but hidden,
        // the button reads "Speichern" and the welcome mail can be sent.
        customer.b2bCode = QStringLiteral("12345678");
        AddCustomerScreen *editor = openEditor(customer);
        editor->findChild<CustomTextField *>(QStringLiteral("emailField"))->setText(QStringLiteral("neu@example.de"));
        // The callback receives the open dialog and acts as the user. It is set before the button
        // is pressed, because the dialog runs as a result of that press.
        m_dialogs->interact = [](QDialog *dialog) {
            auto *password = dialog->findChild<CustomTextField *>(QStringLiteral("b2bPasswordField"));
            QCOMPARE(password->text(), QStringLiteral("12345678"));
            QVERIFY(password->obscureText());
            QCOMPARE(dialog->findChild<ContainerIconButton *>(QStringLiteral("registerB2bButton"))->label(),
                     QStringLiteral("Speichern"));
            QVERIFY(dialog->findChild<ContainerIconButton *>(QStringLiteral("sendWelcomeMailButton")));
            password->setText(QString());
            dialog->findChild<ContainerIconButton *>(QStringLiteral("registerB2bButton"))->click();
        };
        pressCustomerButton(editor, QStringLiteral("b2bButton"));
        QTRY_COMPARE(m_customers->updates.size(), 1);
        // An emptied password must be saved as no code at all, not as an empty string.
        QCOMPARE(m_customers->updates.first().second.b2bCode, std::nullopt);
        // The address typed into the editor was never saved on its own; saving from the dialog
        // carries the editor's pending changes along.
        QCOMPARE(m_customers->updates.first().second.email, QStringLiteral("neu@example.de"));
        QTRY_VERIFY(customerFlushTexts(m_stack->window())
                        .contains(QStringLiteral("Gespeichert: der Kunde wurde erfolgreich gespeichert")));
    }

    // Registering saves the customer, which would normally close a closeOnSave page. The two rows
    // separate the cases by whether a field had been changed before the dialog was opened.
    void aBusinessRegistrationClosesACloseOnSavePageOnlyWithoutUnsavedEdits_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("no edits: closes") << false;
        QTest::newRow("unsaved edits: stays") << true;
    }

    void aBusinessRegistrationClosesACloseOnSavePageOnlyWithoutUnsavedEdits()
    {
        QFETCH(bool, edited);
        AddCustomerScreen *editor = openEditor(customerFixture(QStringLiteral("10001"), QStringLiteral("Koch")), true);
        if (edited)
            editor->findChild<CustomTextField *>(QStringLiteral("cityField"))->setText(QStringLiteral("Potsdam"));
        m_dialogs->interact = [](QDialog *dialog) {
            // A generated code has eight characters, each a digit from 1 to 8; 0 and 9 must not
            // occur.
            dialog->findChild<ContainerIconButton *>(QStringLiteral("generatePasswordButton"))->click();
            const QString code = dialog->findChild<CustomTextField *>(QStringLiteral("b2bPasswordField"))->text();
            QCOMPARE(code.size(), 8);
            QVERIFY(std::all_of(code.cbegin(), code.cend(), [](QChar c) { return c >= u'1' && c <= u'8'; }));
            dialog->findChild<ContainerIconButton *>(QStringLiteral("registerB2bButton"))->click();
        };
        // The page may be deleted once it closes. The guarded pointer then turns null, which the
        // list of pushed pages does not contain, so the check below holds whether the page was
        // only removed or already destroyed.
        QPointer<AddCustomerScreen> page(editor);
        pressCustomerButton(editor, QStringLiteral("b2bButton"));
        QTRY_COMPARE(m_customers->updates.size(), 1);
        // With the city changed, the page must stay open with "Potsdam" still in its field,
        // although the registration itself was saved.
        if (edited) {
            QTRY_COMPARE(editor->bloc().state().status, AddCustomerStatus::saved);
            QVERIFY(m_stack->pushedPages().contains(editor));
            QCOMPARE(editor->findChild<CustomTextField *>(QStringLiteral("cityField"))->text(),
                     QStringLiteral("Potsdam"));
        } else {
            QTRY_VERIFY(!m_stack->pushedPages().contains(page.data()));
        }
    }

    void aDeleteClosesOnlyOnceConfirmedByTheBackend()
    {
        AddCustomerScreen *editor = openEditor(customerFixture(QStringLiteral("10001"), QStringLiteral("Koch")), true);
        // The first delete fails in the repository, so the page must stay open in the error state;
        // after the script is switched to success the same button closes it.
        m_customers->script.failWith(QStringLiteral("deleteCustomer"), std::runtime_error("verknüpft"));
        // One answer for each of the two presses of the delete button.
        m_dialogs->deleteAnswers << true << true;
        pressCustomerButton(editor, QStringLiteral("deleteCustomerButton"));
        QTRY_COMPARE(editor->bloc().state().status, AddCustomerStatus::error);
        QVERIFY(m_stack->pushedPages().contains(editor));
        QCOMPARE(m_dialogs->deleteRequests.first().noun, QStringLiteral("Kunde"));
        m_customers->script.succeed(QStringLiteral("deleteCustomer"));
        QPointer<AddCustomerScreen> page(editor);
        pressCustomerButton(editor, QStringLiteral("deleteCustomerButton"));
        QTRY_VERIFY(!m_stack->pushedPages().contains(page.data()));
    }

    // A customer linked to a Lexware contact is not deleted here even though the question was
    // answered with yes. A message gives the reason, the page stays, and the empty call list
    // proves that nothing was asked of the repository.
    void aLinkedCustomerWithoutTheConnectionSaysWhyItStays()
    {
        Customer linked = customerFixture(QStringLiteral("10001"), QStringLiteral("Koch"));
        linked.lexwareContactId = QStringLiteral("c-1");
        AddCustomerScreen *editor = openEditor(linked, true);
        m_dialogs->deleteAnswers << true;
        pressCustomerButton(editor, QStringLiteral("deleteCustomerButton"));
        QTRY_VERIFY(!customerFlushTexts(m_stack->window()).isEmpty());
        QVERIFY(customerFlushTexts(m_stack->window()).first().contains(QStringLiteral("nur dort gelöscht")));
        QVERIFY(m_stack->pushedPages().contains(editor));
        QVERIFY(m_customers->script.calls.isEmpty());
    }

    void theComparisonColoursItsRows()
    {
        const Customer local = customerFixture(QStringLiteral("10001"), QStringLiteral("Koch"));
        const QList<CustomerSyncLine> equal = customerSyncLines(local, local);
        QCOMPARE(equal.size(), 7);
        QVERIFY(std::all_of(equal.cbegin(), equal.cend(), [](const CustomerSyncLine &line) { return line.equal; }));
        Customer other = local;
        other.salutation = QStringLiteral("Herr");
        other.city = QStringLiteral("Potsdam");
        other.customerNumber = std::nullopt;
        const QList<CustomerSyncLine> lines = customerSyncLines(other, local);
        // A missing number leaves the label with nothing after it, and still counts as different
        // from 10001.
        QCOMPARE(lines.at(0).lexware, QStringLiteral("Kundennummer: "));
        QVERIFY(!lines.at(0).equal);
        QCOMPARE(lines.at(1).lexware, QStringLiteral("Person: Herr Anna Koch"));
        QVERIFY(!lines.at(1).equal);
        QVERIFY(!lines.at(3).equal);
        QVERIFY(lines.at(2).equal);
        // Taking over keeps the number the contact lacks and empties what the contact has empty.
        Customer contact = local;
        contact.customerNumber = std::nullopt;
        contact.mobile.clear();
        Customer withMobile = local;
        withMobile.mobile = QStringLiteral("0170 1");
        // The two fields behave differently: the missing number keeps the local 10001, while the
        // empty mobile number overwrites the local one.
        const Customer taken = takeOverLexwareContact(withMobile, contact);
        QCOMPARE(taken.customerNumber, QStringLiteral("10001"));
        QCOMPARE(taken.mobile, QString());
    }

    // When the contact brings a new number, the update must still name the customer by the old
    // one, since that is how the stored record is known: 10001 goes in as stored and L-7 as
    // changed.
    void synchronisingRenumbersThroughTheOldNumber()
    {
        Customer linked = customerFixture(QStringLiteral("10001"), QStringLiteral("Koch"));
        linked.lexwareContactId = QStringLiteral("1db63d7c");
        AddCustomerScreen *editor = openEditor(linked);
        Customer contact = linked;
        contact.customerNumber = QStringLiteral("L-7");
        m_customers->lexwareContact = contact;
        // The contact has to be in the bloc's state before the dialog opens, because the dialog
        // compares against it.
        editor->bloc().add(add_customer::GetLexofficeCustomer{QStringLiteral("1db63d7c")});
        QTRY_VERIFY(editor->bloc().state().lexofficeCustomer);
        m_dialogs->interact = [](QDialog *dialog) {
            QCOMPARE(dialog->findChild<CustomTextField *>(QStringLiteral("contactIdField"))->text(),
                     QStringLiteral("1db63d7c"));
            dialog->findChild<ContainerIconButton *>(QStringLiteral("synchroniseButton"))->click();
        };
        // Runs the event loop until the dialog's coroutine has finished, so the callback above has
        // been through before the update is checked.
        QCoro::waitFor(showCustomerSyncDialog(editor, editor->bloc(), *m_dialogs));
        QTRY_COMPARE(m_customers->updates.size(), 1);
        QCOMPARE(m_customers->updates.first().first.customerNumber, QStringLiteral("10001"));
        QCOMPARE(m_customers->updates.first().second.customerNumber, QStringLiteral("L-7"));
    }

    // The firm goes first when it is set; the fixture leaves it empty by default, so the second
    // label falls back to the last name.
    void parentChipsNameTheCompanyElseTheLastName()
    {
        QCOMPARE(parentChipLabel(
                     customerFixture(QStringLiteral("10002"), QStringLiteral("Mutter"), QStringLiteral("Mutter AG"))),
                 QStringLiteral("10002 - Mutter AG"));
        QCOMPARE(parentChipLabel(customerFixture(QStringLiteral("10003"), QStringLiteral("Vater"))),
                 QStringLiteral("10003 - Vater"));
    }

    // Selecting a suggestion acts as a toggle: the first choice adds the chip, the second removes
    // it and the third adds it again, so the saved customer ends with exactly one parent.
    void choosingAParentTwiceRemovesItAndSaveSavesTheEditor()
    {
        const Customer own = customerFixture(QStringLiteral("10001"), QStringLiteral("Koch"));
        const Customer parent = customerFixture(QStringLiteral("10002"), QStringLiteral("Mutter"));
        m_customers->customers = {own, parent};
        AddCustomerScreen *editor = openEditor(own);
        m_dialogs->interact = [&](QDialog *dialog) {
            auto *search = dialog->findChild<CustomTextField *>(QStringLiteral("parentSearchField"));
            // Emits the field's signal directly in place of typing and picking. The customer
            // travels inside the suggestion's data, not just its text.
            Q_EMIT search->selected(SuggestionItem{parent.toString(), QVariant::fromValue(parent)});
            QCOMPARE(search->chips().size(), 1);
            QCOMPARE(search->chips().first().text, QStringLiteral("10002 - Mutter"));
            Q_EMIT search->selected(SuggestionItem{parent.toString(), QVariant::fromValue(parent)});
            QVERIFY(search->chips().isEmpty());
            Q_EMIT search->selected(SuggestionItem{parent.toString(), QVariant::fromValue(parent)});
            dialog->findChild<ContainerIconButton *>(QStringLiteral("saveParentsButton"))->click();
        };
        pressCustomerButton(editor, QStringLiteral("parentsButton"));
        QTRY_COMPARE(m_customers->updates.size(), 1);
        // The dialog's save button stores the whole editor, so the parent arrives in an ordinary
        // customer update.
        QCOMPARE(m_customers->updates.first().second.parentCustomers, QList{parent});
    }
};

// Q_OBJECT is used inside a .cpp file, so the generated moc code has to be included at the end,
// after the class it describes.
MORVANTIS_TEST(CustomersScreensTest)
#include "customers_screens_test.moc"
