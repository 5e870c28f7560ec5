#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "api_repository/api_error.h"
#include "api_repository/unauthorized_notifier.h"
#include "core/logging/logger.h"
#include "fake_user_repository.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "support/run_until_idle.h"
#include "support/test_main.h"

using namespace authentication;

Q_DECLARE_METATYPE(AuthenticationState)

namespace {

User authenticationWorker(const QString &email, const QString &firstName = QStringLiteral("Anna"))
{
    User user;
    user.email = email;
    user.firstName = firstName;
    user.lastName = QStringLiteral("Berg");
    return user;
}

// Every state the holder emits, in order.
class AuthenticationStateRecorder {
public:
    explicit AuthenticationStateRecorder(AuthenticationBloc &bloc)
    {
        QObject::connect(&bloc, &BlocBase::stateChanged, &m_context, [this, &bloc] { states << bloc.state(); });
    }
    QList<AuthenticationState> states;

private:
    QObject m_context;
};

QCoro::Task<void> noPreferences()
{
    co_return;
}

} // namespace

class AuthenticationBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_logDir.isValid());
        logger().setFilePath(m_logDir.filePath(QStringLiteral("log-%1.txt").arg(++m_logNumber)));
        m_repository = std::make_shared<FakeUserRepository>();
        m_repository->currentUser = authenticationWorker(QStringLiteral("anna@example.de"));
        m_preferencesLoaded = 0;
        m_bloc = std::make_unique<AuthenticationBloc>(m_repository, [this]() -> QCoro::Task<void> {
            ++m_preferencesLoaded;
            return noPreferences();
        });
    }

    void cleanup()
    {
        m_bloc.reset();
        m_repository.reset();
    }

    void startLoadsPreferencesThenFollowsTheSignedInUser()
    {
        AuthenticationStateRecorder recorder(*m_bloc);
        m_bloc->add(AuthenticationStarted{});
        QTRY_COMPARE(recorder.states.size(), 1);
        QCOMPARE(recorder.states.first(), AuthenticationState::authenticated(m_repository->currentUser));
        QCOMPARE(m_preferencesLoaded, 1);
        QCOMPARE(m_repository->calls, QStringList({QStringLiteral("getCurrentUser"), QStringLiteral("user")}));
    }

    void startFailures_data()
    {
        QTest::addColumn<QString>("failingStep");
        QTest::addColumn<AuthenticationState>("state");
        QTest::addColumn<QString>("logged");
        // The log keeps the error's own text.
        const QString noToken = QStringLiteral("UnauthorizedError(code: 401): No access token found");
        QTest::newRow("no valid token") << QStringLiteral("unauthorized") << AuthenticationState::unauthenticated()
                                        << noToken;
        // The same start, its refusal answered as a value: the same state and the same log line.
        QTest::newRow("no session stored")
            << QStringLiteral("signed out") << AuthenticationState::unauthenticated() << noToken;
        QTest::newRow("server error") << QStringLiteral("server")
                                      << AuthenticationState::error(QStringLiteral(
                                             "Der Server meldet einen Fehler (Status 500): Datenbank nicht erreichbar"))
                                      << QStringLiteral("UnknownError(code: 500): Datenbank nicht erreichbar");
        QTest::newRow("no answer") << QStringLiteral("network")
                                   << AuthenticationState::error(QStringLiteral("Connection refused"))
                                   << QStringLiteral("Connection refused");
    }
    void startFailures()
    {
        QFETCH(QString, failingStep);
        QFETCH(AuthenticationState, state);
        QFETCH(QString, logged);
        if (failingStep == QStringLiteral("signed out"))
            m_repository->signedOut = UnauthorizedError(QStringLiteral("No access token found"));
        else if (failingStep == QStringLiteral("unauthorized"))
            m_repository->failWith(QStringLiteral("getCurrentUser"),
                                   UnauthorizedError(QStringLiteral("No access token found")));
        else if (failingStep == QStringLiteral("server"))
            m_repository->failWith(QStringLiteral("getCurrentUser"),
                                   UnknownError(500, QStringLiteral("Datenbank nicht erreichbar")));
        else
            m_repository->failWith(QStringLiteral("getCurrentUser"), std::runtime_error("Connection refused"));

        AuthenticationStateRecorder recorder(*m_bloc);
        m_bloc->add(AuthenticationStarted{});
        QTRY_COMPARE(recorder.states.size(), 1);
        QCOMPARE(recorder.states.first(), state);
        QVERIFY(!m_repository->calls.contains(QStringLiteral("user"))); // nothing followed
        QVERIFY(logText().contains(QStringLiteral("[ERROR] Fehler beim Login ")));
        QVERIFY(logText().contains(QStringLiteral("[ERROR] Fehler beim Login ") + logged));
    }

    void startWithoutTokensSignsOutAtMostOnce()
    {
        // The client ends the session on the way: it fires the notifier, then the request fails.
        m_repository->failWith(QStringLiteral("getCurrentUser"),
                               UnauthorizedError(QStringLiteral("No access token found")));
        m_repository->stall(QStringLiteral("getCurrentUser"));
        AuthenticationStateRecorder recorder(*m_bloc);
        m_bloc->add(AuthenticationStarted{});
        UnauthorizedNotifier::notify();
        m_repository->release();
        QTRY_COMPARE(m_repository->calls.count(QStringLiteral("logOut")), 1);
        QTRY_COMPARE(recorder.states, QList<AuthenticationState>({AuthenticationState::unauthenticated()}));
        runUntilIdle();
        QCOMPARE(m_repository->calls.count(QStringLiteral("logOut")), 1);
    }

    void aBurstOfSessionLossesSignsOutOnce()
    {
        signInAs(m_repository->currentUser);
        m_repository->stall(QStringLiteral("logOut"));
        for (int i = 0; i < 10; ++i)
            UnauthorizedNotifier::notify();
        QTRY_COMPARE(m_repository->calls.count(QStringLiteral("logOut")), 1);
        m_repository->release();
        QTRY_COMPARE(m_bloc->state(), AuthenticationState::sessionRefused());

        // Signed out already: ignored. A new session may be lost again.
        UnauthorizedNotifier::notify();
        QCOMPARE(m_repository->calls.count(QStringLiteral("logOut")), 1);
        signInAs(m_repository->currentUser);
        UnauthorizedNotifier::notify();
        QTRY_COMPARE(m_repository->calls.count(QStringLiteral("logOut")), 2);
        QTRY_COMPARE(m_bloc->state(), AuthenticationState::sessionRefused());
    }

    // Whether the backend ended the session or the worker did decides whether typed work may wait for
    // the next sign-in; the worker's own sign-out stays one even when its logout request is refused.
    void whoEndedTheSessionIsTold_data()
    {
        QTest::addColumn<bool>("workerSignsOut");
        QTest::addColumn<AuthenticationState>("state");
        QTest::newRow("the backend refused the session") << false << AuthenticationState::sessionRefused();
        QTest::newRow("the worker signed out, the logout refused") << true << AuthenticationState::unauthenticated();
    }
    void whoEndedTheSessionIsTold()
    {
        QFETCH(bool, workerSignsOut);
        QFETCH(AuthenticationState, state);
        signInAs(m_repository->currentUser);
        m_repository->stall(QStringLiteral("logOut"));
        if (workerSignsOut)
            m_bloc->add(AuthenticationLogout{});
        UnauthorizedNotifier::notify();
        QTRY_COMPARE(m_repository->calls.count(QStringLiteral("logOut")), 1);
        AuthenticationStateRecorder recorder(*m_bloc);
        m_repository->release();
        QTRY_COMPARE(recorder.states, QList<AuthenticationState>{state});
        runUntilIdle();
        QCOMPARE(m_repository->calls.count(QStringLiteral("logOut")), 1);
        QCOMPARE(recorder.states, QList<AuthenticationState>{state});
    }

    void logoutSequenceAndItsFailuresDoNotKeepTheSession_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("clean") << QString();
        QTest::newRow("logout request refused") << QStringLiteral("logOut");
        QTest::newRow("subscription cannot close") << QStringLiteral("cancelSubscription");
    }
    void logoutSequenceAndItsFailuresDoNotKeepTheSession()
    {
        QFETCH(QString, failing);
        signInAs(m_repository->currentUser);
        if (!failing.isEmpty())
            m_repository->failWith(failing, UnknownError(502, QStringLiteral("Bad Gateway")));
        m_repository->calls.clear();
        m_bloc->add(AuthenticationLogout{});
        QTRY_COMPARE(m_bloc->state(), AuthenticationState::unauthenticated());
        QCOMPARE(m_repository->calls, QStringList({QStringLiteral("cancelSubscription"), QStringLiteral("logOut")}));
        QCOMPARE(logText().contains(QStringLiteral("[WARNING] Failed to log out cleanly")), !failing.isEmpty());

        // No longer following the user topic.
        m_repository->publishUser(std::nullopt);
        m_repository->publishUser(m_repository->currentUser);
        QCOMPARE(m_bloc->state(), AuthenticationState::unauthenticated());
    }

    void userTopicFollowsOnlyTheSignedInUser()
    {
        signInAs(m_repository->currentUser);
        AuthenticationStateRecorder recorder(*m_bloc);

        m_repository->publishUser(authenticationWorker(QStringLiteral("ben@example.de"), QStringLiteral("Ben")));
        QCOMPARE(recorder.states.size(), 0);

        const User renamed = authenticationWorker(QStringLiteral("anna@example.de"), QStringLiteral("Annabell"));
        m_repository->publishUser(renamed);
        QCOMPARE(recorder.states, QList<AuthenticationState>({AuthenticationState::authenticated(renamed)}));
    }

    void userTopicMessageWithoutRecordEndsTheSessionButKeepsTheTokens()
    {
        signInAs(m_repository->currentUser);
        m_repository->calls.clear();
        m_repository->publishUser(std::nullopt);
        QCOMPARE(m_bloc->state(), AuthenticationState::unauthenticated());
        QVERIFY(!m_repository->calls.contains(QStringLiteral("logOut")));

        m_repository->publishUser(m_repository->currentUser); // no longer followed
        QCOMPARE(m_bloc->state(), AuthenticationState::unauthenticated());
    }

    void userChangedWithoutUserComesFromTheErrorPage()
    {
        m_bloc->add(AuthenticationUserChanged{std::nullopt});
        QCOMPARE(m_bloc->state(), AuthenticationState::unauthenticated());
        m_bloc->add(AuthenticationUserChanged{m_repository->currentUser});
        QCOMPARE(m_bloc->state(), AuthenticationState::authenticated(m_repository->currentUser));
    }

    void closingWhileStartingEmitsNothing()
    {
        m_repository->stall(QStringLiteral("getCurrentUser"));
        AuthenticationStateRecorder recorder(*m_bloc);
        m_bloc->add(AuthenticationStarted{});
        m_bloc->close();
        m_repository->release();
        UnauthorizedNotifier::notify();
        runUntilIdle();
        QCOMPARE(recorder.states.size(), 0);
        QVERIFY(!m_repository->calls.contains(QStringLiteral("logOut")));
    }

private:
    void signInAs(const User &user)
    {
        m_bloc->add(AuthenticationSubscribe{});
        m_bloc->add(AuthenticationUserChanged{user});
        QCOMPARE(m_bloc->state(), AuthenticationState::authenticated(user));
    }

    QString logText() const
    {
        logger().flush();
        QFile file(logger().filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll());
    }

    QTemporaryDir m_logDir;
    int m_logNumber = 0;
    std::shared_ptr<FakeUserRepository> m_repository;
    std::unique_ptr<AuthenticationBloc> m_bloc;
    int m_preferencesLoaded = 0;
};

MORVANTIS_GUILESS_TEST(AuthenticationBlocTest)
#include "authentication_bloc_test.moc"
