/*
 * Checks how the time terminal repository turns server refusals into stamp failures and reads the
 * terminal's status, using a test backend with prepared replies. Most failure tests go through
 * stampFailure(), which awaits the task and takes the failure and message out of the exception. A
 * 401 gets special care: its text decides whether the PIN was wrong or the session has to be
 * refreshed and the request repeated. Request counts on the backend show which way was taken.
 */
#include <QTest>

#include "api_repository/api_error.h"
#include "scheduled_work_repository/api_time_terminal_repository.h"
#include "support/repository_test_helpers.h"
#include "support/test_main.h"

namespace {

// Awaits the task and returns the failure kind of its TerminalStampException. A task that succeeds
// ends in the runtime_error below, so a missing failure cannot pass for a result; an exception of
// another type leaves through the try block. The message is written only when the expected
// exception was caught.
TerminalStampFailure stampFailure(QCoro::Task<TerminalStampResult> task, std::optional<QString> *message = nullptr)
{
    const std::exception_ptr failure = awaitFailure(std::move(task));
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const TerminalStampException &error) {
        if (message)
            *message = error.message();
        return error.failure();
    }
    throw std::runtime_error("no TerminalStampException");
}

} // namespace

class TimeTerminalRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each test, and each data row, gets a new signed-in environment, so the request counts start
    // afresh.
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->signIn();
        m_repository = std::make_unique<ApiTimeTerminalRepository>(m_env->api());
    }

    // Released in the reverse order of init(), since the repository works on the environment's
    // api().
    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    // A 401 with this text is about the PIN and not the session: no refresh may follow, and the
    // server's text reaches the caller.
    void aPinRefusalIsAWrongPinWithoutRefresh()
    {
        m_env->backend().respond("POST", QStringLiteral("/time-terminal/stamp"),
                                 BackendResponse::error(401, QStringLiteral("Falsche PIN")));
        std::optional<QString> message;
        QCOMPARE(stampFailure(m_repository->stamp(TerminalAction::start, std::nullopt, QStringLiteral("4711"),
                                                  QStringLiteral("a@x.de")),
                              &message),
                 TerminalStampFailure::wrongPin);
        QCOMPARE(message, QStringLiteral("Falsche PIN"));
        QCOMPARE(m_env->backend().requestCount("POST", QStringLiteral("/auth/refresh")), 0);
        // The PIN travels in the request body but must not show up in the log.
        QVERIFY(!m_env->logText().contains(QStringLiteral("4711")));
        const Json body = m_env->backend().requests("POST", QStringLiteral("/time-terminal/stamp")).first().json();
        // A stamp without a branch leaves the key out and does not send null.
        QVERIFY(!body.contains("branch_number"));
        QCOMPARE(jsonText(body), QStringLiteral(R"({"user_email":"a@x.de","pin":"4711","action":"start"})"));
    }

    // Any other 401 text counts as an expired session: one refresh, then one repeat, which makes
    // two unlock requests. The prepared 401 answers the repeat as well, and this second refusal is
    // reported as wrongPin without another round.
    void anOtherRefusalRefreshesAndRepeatsOnce()
    {
        m_env->backend().respond("POST", QStringLiteral("/time-terminal/unlock"),
                                 BackendResponse::error(401, QStringLiteral("Token expired")));
        const std::exception_ptr failure = awaitFailure(m_repository->unlock(QStringLiteral("1")));
        // Checked first, because rethrowing a null exception_ptr is undefined behaviour.
        QVERIFY(failure);
        try {
            std::rethrow_exception(failure);
        } catch (const TerminalStampException &error) {
            QCOMPARE(error.failure(), TerminalStampFailure::wrongPin);
        }
        QCOMPARE(m_env->backend().requestCount("POST", QStringLiteral("/time-terminal/unlock")), 2);
        QCOMPARE(m_env->backend().requestCount("POST", QStringLiteral("/auth/refresh")), 1);
    }

    // When the refresh is refused too, the failure is "other" and carries the repository's own
    // fixed text, not the "expired" or "no" of the server.
    void aFailedRefreshMeansTheSignInExpired()
    {
        m_env->backend().respond("POST", QStringLiteral("/time-terminal/stamp"),
                                 BackendResponse::error(401, QStringLiteral("expired")));
        m_env->backend().respond("POST", QStringLiteral("/auth/refresh"),
                                 BackendResponse::error(401, QStringLiteral("no")));
        std::optional<QString> message;
        QCOMPARE(
            stampFailure(m_repository->stamp(TerminalAction::stop, 2, QStringLiteral("1"), QStringLiteral("a@x.de")),
                         &message),
            TerminalStampFailure::other);
        QCOMPARE(message, ApiTimeTerminalRepository::expiredText);
    }

    void statusesMapToFailures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errors");
        QTest::addColumn<int>("failure");
        QTest::addColumn<QString>("message");
        // Status 409 stands for two failures, told apart by the text: a missing PIN gives noPin,
        // the next row gives alreadyRunning. The message is also taken out of its wrapping,
        // leaving "PIN missing".
        QTest::newRow("409 pin") << 409 << "{message: PIN missing, context: null}" << int(TerminalStampFailure::noPin)
                                 << "PIN missing";
        QTest::newRow("409 running") << 409 << "läuft schon" << int(TerminalStampFailure::alreadyRunning)
                                     << "läuft schon";
        QTest::newRow("403") << 403 << "x" << int(TerminalStampFailure::pausesDisabled) << "x";
        QTest::newRow("404") << 404 << "x" << int(TerminalStampFailure::notRunning) << "x";
        QTest::newRow("429") << 429 << "Zu viele Versuche" << int(TerminalStampFailure::lockedOut)
                             << "Zu viele Versuche";
        // Braces without a message part are passed on whole.
        QTest::newRow("500") << 500 << "{code: 1}" << int(TerminalStampFailure::other) << "{code: 1}";
        // A text of blanks counts as no message.
        QTest::newRow("405") << 405 << "  " << int(TerminalStampFailure::other) << "";
    }
    void statusesMapToFailures()
    {
        QFETCH(int, status);
        QFETCH(QString, errors);
        QFETCH(QString, message);
        QFETCH(int, failure);
        m_env->backend().respond("POST", QStringLiteral("/time-terminal/stamp"),
                                 BackendResponse::error(status, errors));
        std::optional<QString> said;
        QCOMPARE(
            int(stampFailure(
                m_repository->stamp(TerminalAction::start, 1, QStringLiteral("1"), QStringLiteral("a@x.de")), &said)),
            failure);
        // A missing message is compared as an empty string, which is how the 405 row expects it.
        QCOMPARE(said.value_or(QString()), message);
    }

    // With no HTTP status to map, the call must still end in a TerminalStampException.
    void aLostConnectionIsOther()
    {
        m_env->backend().respond("POST", QStringLiteral("/time-terminal/stamp"), BackendResponse::dropConnection());
        QCOMPARE(
            stampFailure(m_repository->stamp(TerminalAction::start, 1, QStringLiteral("1"), QStringLiteral("a@x.de"))),
            TerminalStampFailure::other);
    }

    void statusAndEmployees()
    {
        // Four entries that test the reader's tolerance: a padded name, an unknown state, an away
        // type sent as text, and a bare number that is no employee.
        m_env->backend().respond(
            "GET", QStringLiteral("/time-terminal/status"),
            BackendResponse::json(
                {{"employees", Json::array({Json{{"email", "a@x.de"}, {"first_name", " anna "}, {"state", "working"}},
                                            Json{{"email", "b@x.de"}, {"state", "weg"}, {"away_type", 2}},
                                            Json{{"email", "c@x.de"}, {"away_type", "2"}}, 5})},
                 {"pauses_enabled", false}}));
        const TerminalStatus status = await(m_repository->getStatus(3));
        QCOMPARE(m_env->backend().requests().last().queryValue(QStringLiteral("branch_number")), QStringLiteral("3"));
        // The entry 5 is skipped and the other three stay in order, so one bad entry does not fail
        // the status.
        QCOMPARE(status.employees.size(), 3);
        QCOMPARE(status.employees[0].initials(), QStringLiteral("A"));
        // The argument says whether pauses are enabled: someone working can then start a pause as
        // well as stop.
        QCOMPARE(status.employees[0].availableActions(false), QList<TerminalAction>{TerminalAction::stop});
        QCOMPARE(status.employees[0].availableActions(true),
                 (QList<TerminalAction>{TerminalAction::pauseStart, TerminalAction::stop}));
        // The unknown state "weg" falls back to absent, from where start is the one action left.
        QCOMPARE(status.employees[1].state, TerminalEmployeeState::absent);
        QCOMPARE(status.employees[1].availableActions(true), QList<TerminalAction>{TerminalAction::start});
        QCOMPARE(status.employees[1].awayType, VacationType::sickLeave);
        // The away type has to be a number: 2 is read as sick leave, the text "2" is dropped.
        QCOMPARE(status.employees[2].awayType, std::nullopt);
        // An employee without a name still gets a sign to show.
        QCOMPARE(status.employees[2].initials(), QStringLiteral("?"));

        m_env->backend().respond("PUT", QStringLiteral("/time-terminal/exit-pin"), BackendResponse::json({{"ok", 1}}));
        QVERIFY(await(m_repository->setExitPin(QStringLiteral("1234"))));
    }

    void serverMessages()
    {
        QCOMPARE(ApiTimeTerminalRepository::serverMessage(QStringLiteral("Zu viele Versuche")),
                 QStringLiteral("Zu viele Versuche"));
        QCOMPARE(ApiTimeTerminalRepository::serverMessage(QStringLiteral(" {code: 3} ")), QStringLiteral("{code: 3}"));
        // Blanks are trimmed first, so a text of nothing else gives no message at all.
        QCOMPARE(ApiTimeTerminalRepository::serverMessage(QStringLiteral("   ")), std::nullopt);
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiTimeTerminalRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(TimeTerminalRepositoryTest)
#include "time_terminal_repository_test.moc"
