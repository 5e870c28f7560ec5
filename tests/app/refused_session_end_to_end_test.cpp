// The backend refuses the session (its refresh token no longer valid) while the worker types a new
// customer: what was typed waits under the sign-in for the same worker, and goes only as leaving the
// page lets it go.

#include <QAbstractButton>
#include <QDialog>
#include <QPointer>

#include "app_test_support.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/page_stack.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "features/customers/blocs/add_customer_bloc.h"
#include "features/customers/screens/add_customer_screen.h"
#include "features/store/blocs/store_bloc.h"
#include "navigation/home/home_status.h"
#include "shell/home_screen.h"
#include "shell/home_side_bar.h"
#include "support/demo_data.h"
#include "support/test_main.h"

using namespace authentication;
using namespace customers;
using namespace home;

using namespace Qt::StringLiterals;

namespace {

const QString otherEmail = u"jonas.peters@handyklinik-mitte.de"_s;
const QString otherPassword = u"Werkbank!2024"_s;

QDialog *openDialog(const QString &name)
{
    return qobject_cast<QDialog *>(wholeprogram::openFrame(name));
}

} // namespace

class RefusedSessionEndToEndTest : public QObject, DemoProgramTest {
    Q_OBJECT

    // The customer editor from the side bar's list, with `lastName` (and a first name) typed when given;
    // null when a step did not come in time.
    AddCustomerScreen *openCustomerEditor(const QString &lastName)
    {
        HomeScreen *home = signInToDemo(false, {1400, 900});
        if (!home)
            return nullptr;
        QTest::mouseClick(sideBarButton(home, HomeStatus::customers), Qt::LeftButton);
        QWidget *add = nullptr;
        if (!QTest::qWaitFor([&] {
                QWidget *page = home->currentPage();
                add = page ? page->findChild<ContainerIconButton *>(u"addButton"_s) : nullptr;
                return add && add->isVisible();
            }))
            return nullptr;
        QTest::mouseClick(add, Qt::LeftButton);
        AddCustomerScreen *editor = nullptr;
        if (!QTest::qWaitFor([&] {
                return (editor = qobject_cast<AddCustomerScreen *>(harness().view().pages()->top())) &&
                       editor->isVisible();
            }))
            return nullptr;
        if (lastName.isEmpty())
            return editor;
        for (const auto &[field, text] : {std::pair{u"firstNameField"_s, u"Greta"_s}, {u"lastNameField"_s, lastName}}) {
            auto *edit = editor->findChild<CustomTextField *>(field);
            edit->focusInput();
            QTest::keyClicks(edit->inputWidget(), text);
        }
        return editor;
    }

    // The stored access token has run out and the backend no longer renews the session: the next
    // request ends it.
    void refuseTheSession()
    {
        harness().backend().revokeRefreshTokens();
        harness().env().storeTokens(
            harness().backend().makeAccessToken(m_demo.email, QDateTime::currentDateTimeUtc().addSecs(-60)),
            u"abgelaufen"_s);
    }

    int storedCustomers(const QString &lastName)
    {
        const std::vector<Json> stored = harness().backend().records(u"customers"_s);
        return int(std::count_if(stored.cbegin(), stored.cend(), [&](const Json &customer) {
            return QString::fromStdString(customer.value("last_name", "")) == lastName;
        }));
    }

    // Types into the sign-in form of `dialog` as the worker does: the e-mail only when given (the
    // dialog has the expired worker's), then the password, then "Einloggen".
    static void signInThere(QDialog *dialog, const QString &email, const QString &password)
    {
        QApplication::setActiveWindow(dialog);
        if (!email.isEmpty()) {
            auto *emailField = dialog->findChild<CustomTextField *>(u"emailTextField"_s);
            emailField->focusInput();
            QTest::keyClick(emailField->inputWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(emailField->inputWidget(), Qt::Key_Backspace);
            QTest::keyClicks(emailField->inputWidget(), email);
        }
        auto *passwordField = dialog->findChild<CustomTextField *>(u"passwordTextField"_s);
        if (email.isEmpty()) {
            // The expired worker's address stands in the form: the cursor waits in the password.
            [&] {
                QTRY_VERIFY(QApplication::focusWidget() == passwordField->inputWidget());
            }();
        } else {
            passwordField->focusInput();
        }
        QTest::keyClicks(QApplication::focusWidget(), password);
        QTest::mouseClick(dialog->findChild<QAbstractButton *>(u"signInButton"_s), Qt::LeftButton);
    }

    // Presses save on the editor with the session refused: the save is told as failed, nothing is stored,
    // the session ends and the sign-in comes over the editor, which keeps what was typed. The dialog, or
    // null with the failure recorded.
    QDialog *saveIntoTheRefusedSession(AddCustomerScreen *editor, const QString &lastName)
    {
        refuseTheSession();
        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        QDialog *expired = nullptr;
        [&] {
            QTRY_VERIFY_WITH_TIMEOUT((expired = openDialog(u"sessionExpiredDialog"_s)), 10000);
            // One list for both ends of the search: each call builds a list of its own.
            QTRY_VERIFY(
                notices().join(u'\n').contains(u"Fehler: beim Speichern des Kunden ist ein Fehler aufgetreten"_s));
            for (const QString &notice : notices())
                QVERIFY2(!notice.contains(u"erfolgreich"_s), qPrintable(notice));
            QCOMPARE(storedCustomers(lastName), 0);
            // The session itself has ended: the tokens are gone.
            QVERIFY(!harness().env().storedAccessToken());
            QCOMPARE(harness().screen(), RootScreen::home);
            QCOMPARE(harness().view().pages()->top(), editor);
            QCOMPARE(editor->findChild<CustomTextField *>(u"lastNameField"_s)->text(), lastName);
            const QString told = expired->findChild<QLabel *>(u"sessionExpiredLabel"_s)->text();
            QVERIFY2(told.contains(u"Anmeldung ist abgelaufen"_s) && told.contains(u"bleiben erhalten"_s) &&
                         told.contains(u"Katrin Wegener"_s),
                     qPrintable(told));
            QCOMPARE(expired->findChild<CustomTextField *>(u"emailTextField"_s)->text(), m_demo.email);
        }();
        return QTest::currentTestFailed() ? nullptr : expired;
    }

private Q_SLOTS:
    void init()
    {
        setUpDemo();
        harness().backend().addUser(demoWorker(otherEmail.toStdString(), "Jonas", "Peters", true), otherPassword);
    }
    void cleanup() { tearDownDemo(); }

    void theSameWorkerSigningInAgainSavesWhatWasTyped()
    {
        AddCustomerScreen *editor = openCustomerEditor(u"Ablauf"_s);
        QVERIFY(editor);
        const QPointer<AddCustomerScreen> kept(editor);
        auto *home = homeScreen();
        QDialog *expired = saveIntoTheRefusedSession(editor, u"Ablauf"_s);
        QVERIFY(expired);
        // The shop's state changing meanwhile (its figures asked for, refused) takes nothing away.
        harness().app().store().add(store::LoadStoreStatistics{});
        QTRY_VERIFY(harness().app().store().state().status != store::StoreStatus::loading);
        QCOMPARE(harness().screen(), RootScreen::home);
        QCOMPARE(harness().view().pages()->top(), editor);

        signInThere(expired, QString(), m_demo.password);
        QTRY_VERIFY_WITH_TIMEOUT(!openDialog(u"sessionExpiredDialog"_s), 10000);
        QVERIFY(harness().env().storedAccessToken());
        QCOMPARE(harness().screen(), RootScreen::home);
        QCOMPARE(homeScreen(), home);
        QVERIFY(kept);
        QCOMPARE(harness().view().pages()->top(), editor);
        QVERIFY(editor->isVisible());
        QCOMPARE(editor->findChild<CustomTextField *>(u"firstNameField"_s)->text(), u"Greta"_s);
        QCOMPARE(editor->findChild<CustomTextField *>(u"lastNameField"_s)->text(), u"Ablauf"_s);

        QTest::mouseClick(editor->findChild<ContainerIconButton *>(u"saveButton"_s), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(notices().contains(u"Gespeichert: der Kunde wurde erfolgreich gespeichert"_s), 10000);
        QCOMPARE(storedCustomers(u"Ablauf"_s), 1);
        const std::vector<Json> stored = harness().backend().records(u"customers"_s);
        QVERIFY(std::any_of(stored.cbegin(), stored.cend(), [](const Json &customer) {
            return customer.value("last_name", "") == "Ablauf" && customer.value("first_name", "") == "Greta";
        }));
    }

    // Giving up, or another worker's sign-in, leaves the page as its back arrow does: "Änderungen
    // verwerfen?" first; kept, the sign-in stays over the typed page.
    void anotherWayOutAsksBeforeDroppingWhatWasTyped_data()
    {
        QTest::addColumn<bool>("anotherWorker");
        QTest::addColumn<bool>("discard");
        QTest::newRow("gives up, discards") << false << true;
        QTest::newRow("gives up, keeps editing") << false << false;
        QTest::newRow("another worker, discards") << true << true;
        QTest::newRow("another worker, keeps editing") << true << false;
    }
    void anotherWayOutAsksBeforeDroppingWhatWasTyped()
    {
        QFETCH(bool, anotherWorker);
        QFETCH(bool, discard);
        AddCustomerScreen *editor = openCustomerEditor(u"Ablauf"_s);
        QVERIFY(editor);
        const QPointer<AddCustomerScreen> kept(editor);
        QDialog *expired = saveIntoTheRefusedSession(editor, u"Ablauf"_s);
        QVERIFY(expired);
        const int signIns = harness().backend().requestCount("POST", u"/auth/login"_s);

        if (anotherWorker)
            signInThere(expired, otherEmail, otherPassword);
        else
            QTest::mouseClick(expired->findChild<QAbstractButton *>(u"signOutButton"_s), Qt::LeftButton);
        QDialog *question = nullptr;
        QTRY_VERIFY((question = openDialog(u"discardChangesDialog"_s)));
        QCOMPARE(question->findChild<ConfirmationBody *>()->heading(), u"Änderungen verwerfen?"_s);
        // Asked before anybody else is signed in.
        QCOMPARE(harness().backend().requestCount("POST", u"/auth/login"_s), signIns);
        QTest::mouseClick(
            question->findChild<QAbstractButton *>(discard ? u"discardChangesButton"_s : u"keepEditingButton"_s),
            Qt::LeftButton);
        QTRY_VERIFY(!openDialog(u"discardChangesDialog"_s));

        if (!discard) {
            QCOMPARE(openDialog(u"sessionExpiredDialog"_s), expired);
            QCOMPARE(harness().screen(), RootScreen::home);
            QCOMPARE(harness().view().pages()->top(), editor);
            QCOMPARE(editor->findChild<CustomTextField *>(u"lastNameField"_s)->text(), u"Ablauf"_s);
            QCOMPARE(harness().backend().requestCount("POST", u"/auth/login"_s), signIns);
            return;
        }
        QTRY_VERIFY(!kept);
        QVERIFY(!openDialog(u"sessionExpiredDialog"_s));
        QVERIFY(harness().view().pages()->pushedPages().isEmpty());
        if (anotherWorker) {
            // The sign-in typed over the kept page goes on for the other worker without typing it again.
            QTRY_COMPARE_WITH_TIMEOUT(harness().screen(), RootScreen::home, 10000);
            QTRY_VERIFY(harness().morvantis()->homeSession()->myUser()->state().user);
            QCOMPARE(harness().morvantis()->homeSession()->myUser()->state().user->email, otherEmail);
        } else {
            QTRY_COMPARE(harness().screen(), RootScreen::welcome);
            QCOMPARE(harness().backend().requestCount("POST", u"/auth/login"_s), signIns);
        }
        QCOMPARE(storedCustomers(u"Ablauf"_s), 0);
    }

    // Nothing typed: the refused session takes the opened editor and shows the sign-in page as it always
    // did.
    void withoutTypedDataTheSignInPageComesAsBefore()
    {
        AddCustomerScreen *editor = openCustomerEditor(QString());
        QVERIFY(editor);
        const QPointer<AddCustomerScreen> opened(editor);
        harness().screens.clear();
        refuseTheSession();
        // The next request the program makes ends the session.
        harness().app().store().add(store::LoadStoreStatistics{});
        QTRY_COMPARE_WITH_TIMEOUT(harness().screen(), RootScreen::welcome, 10000);
        QCOMPARE(harness().screens, QList<RootScreen>{RootScreen::welcome});
        QVERIFY(!openDialog(u"sessionExpiredDialog"_s));
        QVERIFY(harness().view().pages()->pushedPages().isEmpty());
        QTRY_VERIFY(!opened);
        QVERIFY(!harness().env().storedAccessToken());
    }
};

MORVANTIS_TEST(RefusedSessionEndToEndTest)
#include "refused_session_end_to_end_test.moc"
