/*
 * Checks the sign-in bloc without any screen: which states it emits, in which order it calls the
 * repository, and what it leaves in the log. A request is added to the bloc, each state change is
 * written down as a short text, and the whole sequence is compared, so an extra or missing state
 * fails the test. The fake repository and the callable that clears the cache write into one list
 * of calls, which shows their common order. Each run of a test gets new objects and a log file of
 * its own.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "api_repository/api_error.h"
#include "core/logging/logger.h"
#include "fake_user_repository.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/authentication/blocs/sign_in_bloc.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace authentication;

namespace {

// A finished task for the authentication bloc, so its work adds no delay of its own.
QCoro::Task<void> signInNoPreferences()
{
    co_return;
}

// Turns a state into text so that sequences can be compared and read in a failed test's output.
// Whatever is none of the first three is taken for a failure; std::get would throw for another
// kind, so a new state needs a branch here.
QString describe(const SignInState &state)
{
    if (std::holds_alternative<SignInInitial>(state))
        return QStringLiteral("initial");
    if (std::holds_alternative<SignInProcess>(state))
        return QStringLiteral("process");
    if (std::holds_alternative<SignInSuccess>(state))
        return QStringLiteral("success");
    return QStringLiteral("failure: ") + std::get<SignInFailure>(state).message;
}

} // namespace

class SignInBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_logDir.isValid());
        // The number is raised before use, so the first file is log-1.txt. A file for each run
        // keeps lines of earlier tests out of the searches in the log.
        logger().setFilePath(m_logDir.filePath(QStringLiteral("log-%1.txt").arg(++m_logNumber)));
        m_repository = std::make_shared<FakeUserRepository>();
        m_repository->currentUser.email = QStringLiteral("anna@example.de");
        m_authentication = std::make_unique<AuthenticationBloc>(m_repository, [] { return signInNoPreferences(); });
        m_cacheCleared = 0;
        m_bloc = std::make_unique<SignInBloc>(m_authentication.get(), m_repository, [this] {
            ++m_cacheCleared;
            m_repository->calls << QStringLiteral("clearCache");
        });
        // Emptied, and connected only after the bloc is made, so the list holds changes alone: the
        // initial state is not in it, and a good sign-in gives "process", "success".
        m_states.clear();
        connect(m_bloc.get(), &BlocBase::stateChanged, this, [this] { m_states << describe(m_bloc->state()); });
    }

    void cleanup()
    {
        m_bloc.reset();
        m_authentication.reset();
        m_repository.reset();
    }

    void signInRunsItsStepsInOrderAndAuthenticates()
    {
        m_bloc->add(SignInRequired{QStringLiteral("anna@example.de"), QStringLiteral("Passwort123")});
        QTRY_COMPARE(m_states, QStringList({QStringLiteral("process"), QStringLiteral("success")}));
        // The order is the point: the cache is cleared before anything is sent, and the user is
        // loaded only after signIn has succeeded.
        QCOMPARE(m_repository->calls,
                 QStringList({QStringLiteral("clearCache"), QStringLiteral("signIn anna@example.de"),
                              QStringLiteral("cancelSubscription"), QStringLiteral("getCurrentUser"),
                              QStringLiteral("user")}));
        QCOMPARE(m_authentication->state(), AuthenticationState::authenticated(m_repository->currentUser));
    }

    // The failure is set by the name of the fake's method. The second row fails after the password
    // was accepted, and must look the same to the user as the first.
    void failuresAreReportedEachTime_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong password") << QStringLiteral("signIn")
                                        << QStringLiteral(
                                               "Die Anmeldung am Server ist nicht mehr gültig: Invalid credentials");
        QTest::newRow("current user after a good sign-in")
            << QStringLiteral("getCurrentUser")
            << QStringLiteral("Die Anmeldung am Server ist nicht mehr gültig: Invalid credentials");
    }
    void failuresAreReportedEachTime()
    {
        QFETCH(QString, failing);
        QFETCH(QString, message);
        m_repository->failWith(failing, UnauthorizedError(QStringLiteral("Invalid credentials")));
        const SignInRequired request{QStringLiteral("anna@example.de"), QStringLiteral("Falsch!Geheim")};
        m_bloc->add(request);
        // The first attempt must be over, with "process" and its failure, before the same request
        // is added again.
        QTRY_COMPARE(m_states.size(), 2);
        m_bloc->add(request); // the same failure again: shown again, SignInProcess lies between
        const QString failure = QStringLiteral("failure: ") + message;
        QTRY_COMPARE(m_states, QStringList({QStringLiteral("process"), failure, QStringLiteral("process"), failure}));
        // Holds for both rows: even when signIn itself went well, a user who could not be loaded
        // is not authenticated.
        QCOMPARE(m_authentication->state().status, AuthenticationStatus::unknown);
        QVERIFY(!m_repository->calls.contains(QStringLiteral("logOut"))); // the tokens stay as they are

        // Written out first, so that the file read below holds everything logged so far.
        logger().flush();
        QFile log(logger().filePath());
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(log.readAll());
        // The log keeps the error's type, code and original text, while the state carries the
        // German message.
        QVERIFY(text.contains(
            QStringLiteral("[ERROR] authentication failed UnauthorizedError(code: 401): Invalid credentials")));
        QVERIFY(!text.contains(QStringLiteral("Falsch!Geheim")));
    }

    void everySignInStartsWithAnEmptyCache()
    {
        // A plain exception, not one of the API's errors: it has to end in a state too, or the
        // wait for two states would run out.
        m_repository->failWith(QStringLiteral("signIn"), std::runtime_error("offline"));
        m_bloc->add(SignInRequired{QStringLiteral("a@b.de"), QStringLiteral("12345678")});
        QTRY_COMPARE(m_states.size(), 2);
        QCOMPARE(m_cacheCleared, 1);
        QCOMPARE(m_repository->calls.first(), QStringLiteral("clearCache"));
    }

    // The bloc is closed while signIn is held. Releasing the call afterwards is what makes the
    // test count: the rest of the sign-in could go on now, yet no state may follow "process" and
    // the user must not be loaded.
    void closingWhileSigningInEmitsNothingMore()
    {
        m_repository->stall(QStringLiteral("signIn"));
        m_bloc->add(SignInRequired{QStringLiteral("a@b.de"), QStringLiteral("12345678")});
        m_bloc->close();
        m_repository->release();
        runUntilIdle();
        QCOMPARE(m_states, QStringList({QStringLiteral("process")}));
        QVERIFY(!m_repository->calls.contains(QStringLiteral("getCurrentUser")));
    }

private:
    QTemporaryDir m_logDir;
    // Not reset in init(), as the same object serves all tests and the number has to go on rising.
    int m_logNumber = 0;
    std::shared_ptr<FakeUserRepository> m_repository;
    std::unique_ptr<AuthenticationBloc> m_authentication;
    std::unique_ptr<SignInBloc> m_bloc;
    QStringList m_states;
    int m_cacheCleared = 0;
};

// Nothing here creates a widget, so the tests can run without a GUI application.
MORVANTIS_GUILESS_TEST(SignInBlocTest)
#include "sign_in_bloc_test.moc"
