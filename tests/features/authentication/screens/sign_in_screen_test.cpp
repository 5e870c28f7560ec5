/*
 * Tests the sign-in form as a user meets it: text is typed into the shown page, the button or
 * Enter submits it, and the outcome is read from the fields, the flush bars, the button and the
 * bloc's state. The page talks to a real sign-in bloc, and only the repository behind it is a
 * fake, which can be told to fail or to hold a call. Its list of calls is the measure of what was
 * really sent. Since sign-in runs asynchronously, tests wait for a state or a call before they go
 * on, and let the loop run idle before they claim that nothing happened.
 */
#include <QAbstractButton>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "api_repository/api_error.h"
#include "components/busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/authentication/blocs/sign_in_bloc.h"
#include "features/authentication/fake_user_repository.h"
#include "features/authentication/screens/sign_in_screen.h"
#include "features/authentication/screens/welcome_screen.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace authentication;

using namespace Qt::StringLiterals;

namespace {

// Ends at once, so the authentication bloc never waits for it.
QCoro::Task<void> screenNoPreferences()
{
    co_return;
}

} // namespace

class SignInScreenTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_logs;
    std::shared_ptr<FakeUserRepository> m_repository;
    std::unique_ptr<AuthenticationBloc> m_authentication;
    std::unique_ptr<SignInBloc> m_signIn;
    std::unique_ptr<WelcomeScreen> m_page;

    CustomTextField *field(const QString &name) const { return m_page->findChild<CustomTextField *>(name); }
    // Keys go to the inner input, not to the field around it. They add to the text already there,
    // and an empty text sends no key at all, which is how the rows with empty fields leave them
    // untouched.
    void type(const QString &name, const QString &text) const { QTest::keyClicks(field(name)->inputWidget(), text); }
    void pressSignIn() const
    {
        QTest::mouseClick(m_page->findChild<QAbstractButton *>(u"signInButton"_s), Qt::LeftButton);
    }
    // Searches the page at every depth and finds each bar that still exists, so a bar from an
    // earlier failure counts as well.
    QList<FlushBar *> bars() const { return m_page->findChildren<FlushBar *>(); }

private Q_SLOTS:
    void init()
    {
        Theme::instance().reset();
        logger().setFilePath(m_logs.filePath(u"log.txt"_s));
        m_repository = std::make_shared<FakeUserRepository>();
        m_repository->currentUser.email = u"anna@example.de"_s;
        m_authentication = std::make_unique<AuthenticationBloc>(m_repository, [] { return screenNoPreferences(); });
        // Clearing the cache is written into the repository's own list of calls, so its place
        // relative to signIn can be compared.
        m_signIn = std::make_unique<SignInBloc>(m_authentication.get(), m_repository,
                                                [this] { m_repository->calls << u"clearCache"_s; });
        m_page = std::make_unique<WelcomeScreen>(m_signIn.get());
        m_page->resize(900, 700);
        m_page->show();
    }
    void cleanup()
    {
        // A test that fails early can leave a signIn held back; it is let go before the objects
        // around it are destroyed.
        m_repository->release();
        m_page.reset();
        m_signIn.reset();
        m_authentication.reset();
        m_repository.reset();
    }

    // The two message columns hold the error expected under each field; an empty one means that
    // the field must show none. Both fields are judged in one press, so the empty form expects two
    // messages.
    void onlyAValidFormIsSent_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("emailMessage");
        QTest::addColumn<QString>("passwordMessage");
        QTest::newRow("empty password") << u"anna@example.de"_s << QString() << QString()
                                        << u"Passwort kann nicht leer sein"_s;
        QTest::newRow("empty form") << QString() << QString() << u"E-Mail kann nicht leer sein"_s
                                    << u"Passwort kann nicht leer sein"_s;
        QTest::newRow("no e-mail address")
            << u"anna"_s << u"Passwort123"_s << u"Bitte gültige E-Mail eingeben"_s << QString();
        // "Passw12" has 7 characters, one below the minimum of 8 that the message names.
        QTest::newRow("password of 7 characters") << u"anna@example.de"_s << u"Passw12"_s << QString()
                                                  << u"Bitte ein gültiges Passwort mit mind. 8 Zeichen eingeben"_s;
    }
    void onlyAValidFormIsSent()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, emailMessage);
        QFETCH(QString, passwordMessage);
        type(u"emailTextField"_s, email);
        type(u"passwordTextField"_s, password);
        pressSignIn();
        // Read right after the press, so the messages have to be set while the click is handled.
        QCOMPARE(field(u"emailTextField"_s)->errorText(), emailMessage);
        QCOMPARE(field(u"passwordTextField"_s)->errorText(), passwordMessage);
        runUntilIdle();
        // The list would also hold "clearCache", so an empty one shows that not even the first
        // step of a sign-in was taken.
        QVERIFY(m_repository->calls.isEmpty());
        QVERIFY(std::holds_alternative<SignInInitial>(m_signIn->state()));
    }

    // The e-mail ends in a blank, which neither stops the form from being sent nor gets trimmed:
    // the recorded call still carries it.
    void theTextsGoOutExactlyAsTyped()
    {
        type(u"emailTextField"_s, u"anna@example.de "_s);
        type(u"passwordTextField"_s, u" Passwort 123 "_s);
        // Enter in the password input submits like the button.
        QTest::keyClick(field(u"passwordTextField"_s)->inputWidget(), Qt::Key_Return);
        QTRY_VERIFY(std::holds_alternative<SignInSuccess>(m_signIn->state()));
        // Only the first two calls matter here; those that load the user after the sign-in may
        // follow.
        QCOMPARE(m_repository->calls.mid(0, 2), (QStringList{u"clearCache"_s, u"signIn anna@example.de "_s}));
    }

    void thePasswordStartsHidden()
    {
        auto *input = qobject_cast<QLineEdit *>(field(u"passwordTextField"_s)->inputWidget());
        // The cast gives null if the input is another kind of widget, so this is checked before
        // the echo mode is read.
        QVERIFY(input);
        QCOMPARE(input->echoMode(), QLineEdit::Password);
    }

    // The failure set on the fake applies to both presses. Two equal failures must give two bars,
    // so the second must not be swallowed as a repeat of the first.
    void everyFailureShowsTheFlushBar()
    {
        m_repository->failWith(u"signIn"_s, UnauthorizedError(u"Invalid credentials"_s));
        type(u"emailTextField"_s, u"anna@example.de"_s);
        type(u"passwordTextField"_s, u"Passwort123"_s);
        pressSignIn();
        // The first failure has to be through before the next press, because a press during a
        // running sign-in is ignored.
        QTRY_COMPARE(bars().size(), 1);
        pressSignIn();
        QTRY_COMPARE(bars().size(), 2);
        for (const FlushBar *bar : bars()) {
            QCOMPARE(bar->title(), u"Fehler"_s);
            QVERIFY(bar->isError());
            // Only a part is compared, since the bar puts German text around the server's words.
            QVERIFY(bar->message().contains(u"Invalid credentials"_s));
        }
        // The inputs keep their texts.
        QCOMPARE(field(u"emailTextField"_s)->text(), u"anna@example.de"_s);
        QCOMPARE(field(u"passwordTextField"_s)->text(), u"Passwort123"_s);
    }
    void aRunningSignInShowsTheBusyButtonAndTakesNoSecondPress()
    {
        // Holds signIn open until release(), so the busy state lasts long enough to be looked at.
        m_repository->stall(u"signIn"_s);
        type(u"emailTextField"_s, u"anna@example.de"_s);
        type(u"passwordTextField"_s, u"Passwort123"_s);
        auto *button = m_page->findChild<ContainerIconButton *>(u"signInButton"_s);
        QVERIFY(button && !button->isBusy());
        pressSignIn();
        // Counts the entries equal to this text. Waiting for the first one makes sure that the
        // later presses meet a sign-in that is under way.
        QTRY_COMPARE(m_repository->calls.count(u"signIn anna@example.de"_s), 1);
        QVERIFY(button->isBusy());
        QVERIFY(button->findChild<BusyIndicator *>()->isVisible());

        // The button, Enter in either input: nothing is sent a second time.
        pressSignIn();
        // Sent straight to the button, as Space would press it if it had the focus.
        QTest::keyClick(button, Qt::Key_Space);
        QTest::keyClick(field(u"passwordTextField"_s)->inputWidget(), Qt::Key_Return);
        QTest::keyClick(field(u"emailTextField"_s)->inputWidget(), Qt::Key_Return);
        // A second request that was merely queued would be recorded here, before the count is
        // taken.
        runUntilIdle();
        QCOMPARE(m_repository->calls.count(u"signIn anna@example.de"_s), 1);
        QVERIFY(std::holds_alternative<SignInProcess>(m_signIn->state()));

        // Lets the held call end. The sign-in then succeeds, and the button has to be free again
        // by the time the state says so.
        m_repository->release();
        QTRY_VERIFY(std::holds_alternative<SignInSuccess>(m_signIn->state()));
        QVERIFY(!button->isBusy());
    }

    void aFailedSignInFreesTheButtonForTheNextTry()
    {
        m_repository->failWith(u"signIn"_s, UnauthorizedError(u"Invalid credentials"_s));
        type(u"emailTextField"_s, u"anna@example.de"_s);
        type(u"passwordTextField"_s, u"Passwort123"_s);
        pressSignIn();
        // Waits for the failure itself, so the button is looked at after the first attempt is
        // over.
        QTRY_VERIFY(std::holds_alternative<SignInFailure>(m_signIn->state()));
        auto *button = m_page->findChild<ContainerIconButton *>(u"signInButton"_s);
        QVERIFY(!button->isBusy());
        pressSignIn();
        // The second attempt fails too, but that does not matter: a count of 2 shows that the
        // press got through to the repository.
        QTRY_COMPARE(m_repository->calls.count(u"signIn anna@example.de"_s), 2);
    }
};

MORVANTIS_TEST(SignInScreenTest)
#include "sign_in_screen_test.moc"
