/*
 * Runs the blocs against the real user repository and client, with a test backend in place of the
 * server, to show that tokens, requests and session states fit together. Events go into a bloc,
 * pass through the repository to the backend, and the answer is read from the bloc's state, the
 * stored tokens, the backend's request counts and the log. The test environment owns the backend
 * and the client, so the blocs and the repository are made after it and go before it. Some tests
 * script an answer or store spent tokens to bring about a failure. Where something must not
 * happen, they wait a short time before counting.
 */
#include <QAbstractButton>
#include <QSignalSpy>
#include <QTest>

#include "api_repository/express_api_repository.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "features/authentication/blocs/authentication_bloc.h"
#include "features/authentication/blocs/sign_in_bloc.h"
#include "features/authentication/screens/welcome_screen.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"
#include "user_repository/api_user_repository.h"

using namespace authentication;

namespace {

// Shared by both users of the backend and by the tests that sign in. The tests also look for it in
// the log, so it should be a text that cannot turn up there by chance.
const QString password = QStringLiteral("Werkstatt#2024");

// Completes without waiting, so a start depends on the tokens and the backend alone.
QCoro::Task<void> sessionNoPreferences()
{
    co_return;
}

} // namespace

// The session holders on the real user repository, client and test backend.
class SessionAgainstBackendTest : public QObject {
    Q_OBJECT

    // The holders on the client that answers now.
    void makeHolders()
    {
        // The old holders go first when this is called a second time within a test. The sign-in
        // bloc keeps a raw pointer to the authentication bloc, so it must go before it.
        m_signIn.reset();
        m_authentication.reset();
        m_repository = std::make_shared<ApiUserRepository>(m_env->api());
        m_authentication = std::make_unique<AuthenticationBloc>(m_repository, [] { return sessionNoPreferences(); });
        m_signIn = std::make_unique<SignInBloc>(m_authentication.get(), m_repository, [] {});
    }

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->backend().addUser({{"email", "anna@example.de"}, {"first_name", "Anna"}, {"last_name", "Berg"}},
                                 password);
        // The second user is there so that a change to somebody else's record can be sent.
        m_env->backend().addUser({{"email", "ben@example.de"}, {"first_name", "Ben"}, {"last_name", "Kurz"}}, password);
        makeHolders();
    }

    void cleanup()
    {
        // The holders go before the environment whose client and backend they use.
        m_signIn.reset();
        m_authentication.reset();
        m_repository.reset();
        m_env.reset();
    }

    void signInStoresBothTokensAndAuthenticates()
    {
        m_signIn->add(SignInRequired{QStringLiteral("anna@example.de"), password});
        QTRY_VERIFY(std::holds_alternative<SignInSuccess>(m_signIn->state()));
        // Compared without waiting: when the sign-in reports success, the user must already be
        // authenticated, and not just about to be.
        QCOMPARE(m_authentication->state().status, AuthenticationStatus::authenticated);
        QCOMPARE(m_authentication->state().user->firstName, QStringLiteral("Anna"));
        QVERIFY(m_env->storedAccessToken());
        QVERIFY(m_env->storedRefreshToken());
        // The log is searched for the password as well, since the request that carried it went
        // through the real client.
        QVERIFY(!m_env->logText().contains(password));
    }

    void wrongPasswordFailsWithTheBackendsText()
    {
        m_signIn->add(SignInRequired{QStringLiteral("anna@example.de"), QStringLiteral("Falsch#Geheim")});
        QTRY_VERIFY(std::holds_alternative<SignInFailure>(m_signIn->state()));
        // The message is a German sentence followed by the backend's own text, "Invalid
        // credentials".
        QCOMPARE(std::get<SignInFailure>(m_signIn->state()).message,
                 QStringLiteral("Die Anmeldung am Server ist nicht mehr gültig: Invalid credentials"));
        // A refused sign-in says nothing about an earlier session, so the status stays at its
        // initial value and does not become unauthenticated.
        QCOMPARE(m_authentication->state().status, AuthenticationStatus::unknown);
        QVERIFY(!m_env->logText().contains(QStringLiteral("Falsch#Geheim")));
    }

    // What goes wrong on the way to a session reads in German on the sign-in screen; Qt's and the
    // client's English stays in the log.
    void aFailedSignInReadsInGermanOnTheScreen_data()
    {
        // "fault" picks the branch in the test below, "shown" is the complete text of the bar, and
        // "logged" is a piece that the log must contain.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("logged");
        QTest::newRow("refused connection")
            << QStringLiteral("refused")
            << QStringLiteral("Der Server ist nicht erreichbar: Er hat die Verbindung abgelehnt.")
            << QStringLiteral("Connection refused");
        QTest::newRow("answer without a refresh token")
            << QStringLiteral("no refresh token")
            << QStringLiteral("Die Anmeldung ist fehlgeschlagen: Die Antwort des Servers war unvollständig. Bitte "
                              "versuchen Sie es erneut.")
            << QStringLiteral("Refresh token is missing");
        QTest::newRow("server fault") << QStringLiteral("server fault")
                                      << QStringLiteral("Der Server meldet einen Fehler (Status 503): Wartung")
                                      << QStringLiteral("UnknownError(code: 503)");
    }
    void aFailedSignInReadsInGermanOnTheScreen()
    {
        QFETCH(QString, fault);
        QFETCH(QString, shown);
        QFETCH(QString, logged);
        // This row replaces the client, while the other two keep it and script the backend's
        // answer to the login request.
        if (fault == QStringLiteral("refused")) {
            // Nothing is expected to listen on port 1 of the local machine, so the connection is
            // refused at once, without a timeout.
            ExpressApiRepository::resetForTests(QStringLiteral("http://127.0.0.1:1/api/v1"));
            // The existing holders were built on the former client, so they have to be made again
            // to use the new address.
            makeHolders();
        } else if (fault == QStringLiteral("no refresh token"))
            m_env->backend().respond("POST", QStringLiteral("/auth/login"),
                                     BackendResponse::json({{"access_token", "eyJ.eyJ.sig"}}));
        else
            m_env->backend().respond("POST", QStringLiteral("/auth/login"),
                                     BackendResponse::error(503, QStringLiteral("Wartung")));
        // Made only now because it takes a raw pointer to the sign-in bloc, which the branch above
        // may have replaced. Being local, it is gone again before cleanup() drops the bloc.
        WelcomeScreen page(m_signIn.get());
        page.resize(1280, 720);
        page.show();
        QTest::keyClicks(page.findChild<CustomTextField *>(QStringLiteral("emailTextField"))->inputWidget(),
                         QStringLiteral("anna@example.de"));
        QTest::keyClicks(page.findChild<CustomTextField *>(QStringLiteral("passwordTextField"))->inputWidget(),
                         password);
        QTest::mouseClick(page.findChild<QAbstractButton *>(QStringLiteral("signInButton")), Qt::LeftButton);
        QTRY_COMPARE(page.findChildren<FlushBar *>().size(), 1);
        const FlushBar *bar = page.findChildren<FlushBar *>().constFirst();
        QCOMPARE(bar->title(), QStringLiteral("Fehler"));
        QCOMPARE(bar->message(), shown);
        QVERIFY(m_env->logText().contains(logged));
        QCOMPARE(m_authentication->state().status, AuthenticationStatus::unknown);
    }

    void startWithoutTokensEndsUnauthenticated()
    {
        // Set up before the event is added, so the count covers every change this start causes.
        QSignalSpy changes(m_authentication.get(), &BlocBase::stateChanged);
        m_authentication->add(AuthenticationStarted{});
        QTRY_COMPARE(m_authentication->state(), AuthenticationState::unauthenticated());
        // Absence check: a second sign-out would come from an answer of the backend; nothing marks one
        // that never comes, so this gives it the time to arrive.
        QTest::qWait(50);
        QCOMPARE(changes.count(), 1);
        // Without tokens there is nobody to ask for, so the start has to be decided without a
        // request for the user.
        QCOMPARE(m_env->backend().requestCount("GET", QStringLiteral("/users/current")), 0);
    }

    void startWithAStoredSessionFollowsTheUsersOwnRecord()
    {
        m_env->signIn(QStringLiteral("anna@example.de"));
        m_authentication->add(AuthenticationStarted{});
        QTRY_COMPARE(m_authentication->state().status, AuthenticationStatus::authenticated);
        // The records may be changed only once the subscription is in place; a change sent earlier
        // could pass unnoticed and leave the test waiting.
        QTRY_COMPARE(m_env->backend().subscribedTopics(), QStringList{QStringLiteral("users")});

        // The other user's change is sent first on purpose. Once the new first name of the
        // signed-in user has arrived, the earlier message has had its turn too, so the checks on
        // e-mail and admin need no extra wait.
        m_env->backend().updateRecord(QStringLiteral("users"), QStringLiteral("ben@example.de"), {{"admin", true}});
        m_env->backend().updateRecord(QStringLiteral("users"), QStringLiteral("anna@example.de"),
                                      {{"first_name", "Annabell"}});
        QTRY_COMPARE(m_authentication->state().user->firstName, QStringLiteral("Annabell"));
        QCOMPARE(m_authentication->state().user->email, QStringLiteral("anna@example.de"));
        QVERIFY(!m_authentication->state().user->admin);
    }

    void tenRequestsLosingTheSessionSignOutOnce()
    {
        m_env->signIn(QStringLiteral("anna@example.de"));
        m_authentication->add(AuthenticationStarted{});
        QTRY_COMPARE(m_authentication->state().status, AuthenticationStatus::authenticated);

        // The access token expired and the refresh token is no longer valid.
        m_env->storeTokens(m_env->backend().makeAccessToken(QStringLiteral("anna@example.de"),
                                                            QDateTime::currentDateTimeUtc().addSecs(-60)),
                           QStringLiteral("revoked"));
        // The spy starts after the sign-in, so the change to authenticated is not counted and the
        // expected number is 1, not 2.
        QSignalSpy changes(m_authentication.get(), &BlocBase::stateChanged);
        // Each request meets the same dead session: the access token ran out 60 seconds ago and
        // the refresh token is refused. Ten failures must still lead to a single change of state.
        for (int i = 0; i < 10; ++i)
            awaitFailure(m_repository->getCurrentUser());
        // A refused session has a state of its own, apart from the unauthenticated one that a
        // wanted sign-out ends in.
        QTRY_COMPARE(m_authentication->state(), AuthenticationState::sessionRefused());
        // Absence check: a second sign-out would come from an answer of the backend; nothing marks one
        // that never comes, so this gives it the time to arrive.
        QTest::qWait(50);
        QCOMPARE(changes.count(), 1);
        QVERIFY(!m_env->storedAccessToken());
        QVERIFY(!m_env->storedRefreshToken());
    }

    void signOutEndsTheSessionOnTheBackend()
    {
        m_signIn->add(SignInRequired{QStringLiteral("anna@example.de"), password});
        QTRY_COMPARE(m_authentication->state().status, AuthenticationStatus::authenticated);
        // Copied before the sign-out, so that the backend can be asked afterwards about this very
        // token.
        const QString refreshToken = *m_env->storedRefreshToken();
        m_authentication->add(AuthenticationLogout{});
        QTRY_COMPARE(m_authentication->state(), AuthenticationState::unauthenticated());
        // Not waited for: the backend must have received the request by the time the state
        // changes.
        QCOMPARE(m_env->backend().requestCount("POST", QStringLiteral("/auth/logout")), 1);
        QVERIFY(!m_env->backend().isRefreshTokenValid(refreshToken));
        QVERIFY(!m_env->storedAccessToken());
    }

private:
    // Declared first and so destroyed last, which keeps the order of cleanup() even if the object
    // goes without it.
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::shared_ptr<ApiUserRepository> m_repository;
    std::unique_ptr<AuthenticationBloc> m_authentication;
    std::unique_ptr<SignInBloc> m_signIn;
};

MORVANTIS_TEST(SessionAgainstBackendTest)
#include "session_against_backend_test.moc"
