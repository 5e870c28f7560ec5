/*
 * Drives the dialog with simulated clicks and keys and checks what leaves it: its signals for
 * signing in and out, the calls that reach the fake repository, and whether it stays visible.
 * Before each test a chain is built from the fake repository over the two blocs to a shown window
 * and the dialog on it, and afterwards it is taken down from the window's end. The signals are
 * counted right after the input, before the event loop runs again; what must not happen is checked
 * only once the loop is idle.
 */
#include <QAbstractButton>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "components/custom_text_field.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/authentication/blocs/sign_in_bloc.h"
#include "features/authentication/fake_user_repository.h"
#include "features/authentication/screens/session_expired_dialog.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace authentication;

using namespace Qt::StringLiterals;

namespace {

// Given to the authentication bloc as a task that ends without waiting for anything.
QCoro::Task<void> expiredNoPreferences()
{
    co_return;
}

} // namespace

// The dialog over pages kept for a refused session decides nothing itself: what the worker does goes to
// its owner, and it never closes by itself, so the kept pages are never left without it.
class SessionExpiredDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_logs;
    std::shared_ptr<FakeUserRepository> m_repository;
    std::unique_ptr<AuthenticationBloc> m_authentication;
    std::unique_ptr<SignInBloc> m_signIn;
    std::unique_ptr<QWidget> m_window;
    // Turns null by itself when the dialog is deleted, so a test can tell a deleted dialog from a
    // living one without touching freed memory.
    QPointer<SessionExpiredDialog> m_dialog;

    // The name has to match an object name below the dialog. An unknown name gives null, and the
    // callers use the result directly.
    CustomTextField *field(const QString &name) const { return m_dialog->findChild<CustomTextField *>(name); }

private Q_SLOTS:
    void init()
    {
        // The theme is one instance for the whole process, so it is reset to keep one test from
        // reaching into the next.
        Theme::instance().reset();
        logger().setFilePath(m_logs.filePath(u"log.txt"_s));
        m_repository = std::make_shared<FakeUserRepository>();
        m_authentication = std::make_unique<AuthenticationBloc>(m_repository, [] { return expiredNoPreferences(); });
        m_signIn = std::make_unique<SignInBloc>(m_authentication.get(), m_repository, [] {});
        m_window = std::make_unique<QWidget>();
        m_window->resize(1000, 700);
        m_window->show();
        m_dialog = new SessionExpiredDialog(m_signIn.get(), u"anna@example.de"_s, u"Anna Berg"_s, m_window.get());
        m_dialog->open();
        // Clicks and keys are sent only once the dialog is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    }
    void cleanup()
    {
        // The reverse of init(): the window goes while the bloc given to its dialog still exists,
        // and the sign-in bloc goes before the authentication bloc it points to.
        m_window.reset();
        m_signIn.reset();
        m_authentication.reset();
        m_repository.reset();
    }

    void aValidFormIsPassedOnWithTheWorkersEmail()
    {
        // The address was never typed; it comes from the constructor's argument.
        QCOMPARE(field(u"emailTextField"_s)->text(), u"anna@example.de"_s);
        QSignalSpy requested(m_dialog.data(), &SessionExpiredDialog::signInRequested);
        QTest::mouseClick(m_dialog->findChild<QAbstractButton *>(u"signInButton"_s), Qt::LeftButton);
        QCOMPARE(requested.count(), 0); // no password yet
        QTest::keyClicks(field(u"passwordTextField"_s)->inputWidget(), u"Werkstatt!2024"_s);
        QTest::mouseClick(m_dialog->findChild<QAbstractButton *>(u"signInButton"_s), Qt::LeftButton);
        QCOMPARE(requested.count(), 1);
        // A spy keeps one argument list for each emission, here the e-mail and then the password.
        QCOMPARE(requested.first(), (QVariantList{u"anna@example.de"_s, u"Werkstatt!2024"_s}));
        runUntilIdle();
        QCOMPARE(m_repository->calls, QStringList()); // the owner signs in, not the form
        QVERIFY(m_dialog->isVisible());
    }

    // "way" is the object name of the button to click, except for "escape", which stands for the
    // key.
    void everyWayOutIsAskedForAndKeepsTheDialog_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("typedPassword");
        QTest::newRow("Abmelden") << u"signOutButton"_s << false;
        QTest::newRow("close icon") << u"closeButton"_s << false;
        QTest::newRow("Escape") << u"escape"_s << false;
        // The dialog's own question about typed text would come first, and then the pages' question.
        QTest::newRow("Escape with a password typed") << u"escape"_s << true;
    }
    void everyWayOutIsAskedForAndKeepsTheDialog()
    {
        QFETCH(QString, way);
        QFETCH(bool, typedPassword);
        // Escape goes to the password input, as it would while the worker is typing, so it has to
        // get through the input to the dialog.
        QWidget *password = field(u"passwordTextField"_s)->inputWidget();
        if (typedPassword)
            QTest::keyClicks(password, u"Werk"_s);
        QSignalSpy asked(m_dialog.data(), &SessionExpiredDialog::signOutRequested);
        if (way == u"escape"_s)
            QTest::keyClick(password, Qt::Key_Escape);
        else
            QTest::mouseClick(m_dialog->findChild<QAbstractButton *>(way), Qt::LeftButton);
        QCOMPARE(asked.count(), 1);
        // A close or a delete that was only queued would take effect here, so the checks below
        // would notice it.
        runUntilIdle();
        QVERIFY(m_dialog && m_dialog->isVisible());
        QVERIFY(!m_window->findChild<QDialog *>(u"discardChangesDialog"_s));
    }
};

MORVANTIS_TEST(SessionExpiredDialogTest)
#include "session_expired_dialog_test.moc"
