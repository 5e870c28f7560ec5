#include <QSignalSpy>
#include <QTest>

#include "../account_support/json_printing.h"
#include "api_repository/api_error.h"
#include "api_repository/express_api_repository.h"
#include "api_repository/unauthorized_notifier.h"
#include "core/topics/topic_stream.h"
#include "support/api_test_environment.h"
#include "support/await.h"
#include "support/test_main.h"
#include "user_repository/api_user_repository.h"
#include "user_repository/entities/user_entity.h"

namespace {

const QString password = QStringLiteral("Sommer#2024!geheim");

Json userRecord(const char *email, const char *firstName)
{
    return Json{{"email", email},
                {"first_name", firstName},
                {"last_name", "Berg"},
                {"admin", false},
                {"branch_number", 1},
                {"notification_categories_enabled", 5},
                {"permissions", {{"job.set_billing_status", true}}}};
}

template <typename T> QString failureText(QCoro::Task<T> task)
{
    const std::exception_ptr failure = awaitFailure(std::move(task));
    if (!failure)
        return {};
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception &error) {
        return QString::fromUtf8(error.what());
    }
    return {};
}

} // namespace

class ApiUserRepositoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_env = std::make_unique<ApiTestEnvironment>();
        m_env->backend().addUser(userRecord("anna@example.de", "Anna"), password);
        m_repository = std::make_unique<ApiUserRepository>(m_env->api());
    }

    void cleanup()
    {
        m_repository.reset();
        m_env.reset();
    }

    void signInStoresBothTokensAndNeverLogsThePassword()
    {
        await(m_repository->signIn(QStringLiteral("anna@example.de"), password));
        QVERIFY(m_env->storedAccessToken() && !m_env->storedAccessToken()->isEmpty());
        QVERIFY(m_env->storedRefreshToken() && !m_env->storedRefreshToken()->isEmpty());
        QCOMPARE(m_env->backend().verifyAccessToken(*m_env->storedAccessToken()),
                 std::optional<QString>(QStringLiteral("anna@example.de")));

        const BackendRequest login = m_env->backend().requests("POST", QStringLiteral("/auth/login")).first();
        COMPARE_JSON(login.json(), Json({{"email", "anna@example.de"}, {"password", password.toStdString()}}));
        QVERIFY(!login.hasHeader("authorization"));

        const User user = await(m_repository->getCurrentUser());
        QCOMPARE(user.email, QStringLiteral("anna@example.de"));

        const QString log = m_env->logText();
        QVERIFY(!log.isEmpty());
        QVERIFY(!log.contains(password));
        QVERIFY(!log.contains(*m_env->storedAccessToken()));
        QVERIFY(!log.contains(*m_env->storedRefreshToken()));
    }

    void wrongPasswordEndsNoSession()
    {
        QSignalSpy sessionLost(&UnauthorizedNotifier::instance(), &UnauthorizedNotifier::unauthorized);
        QVERIFY_THROWS_EXCEPTION(UnauthorizedError, await(m_repository->signIn(QStringLiteral("anna@example.de"),
                                                                               QStringLiteral("Falsch#Geheim"))));
        QCOMPARE(sessionLost.count(), 0);
        QVERIFY(!m_env->storedAccessToken());
        QVERIFY(!m_env->logText().contains(QStringLiteral("Falsch#Geheim")));
    }

    void signInAnswersWithoutATokenFail_data()
    {
        QTest::addColumn<Json>("answer");
        QTest::addColumn<QString>("error");
        const QString noAccess = QStringLiteral("Sign-in failed: Access token is missing in the response");
        const QString noRefresh = QStringLiteral("Sign-in failed: Refresh token is missing in the response");
        QTest::newRow("no refresh token") << Json{{"access_token", "a.b.c"}} << noRefresh;
        QTest::newRow("empty refresh token") << Json{{"access_token", "a.b.c"}, {"refresh_token", ""}} << noRefresh;
        QTest::newRow("no access token") << Json{{"refresh_token", "r"}} << noAccess;
        QTest::newRow("access token not a text") << Json{{"access_token", 5}, {"refresh_token", "r"}} << noAccess;
    }
    void signInAnswersWithoutATokenFail()
    {
        QFETCH(Json, answer);
        QFETCH(QString, error);
        m_env->backend().respond("POST", QStringLiteral("/auth/login"), BackendResponse::json(answer));
        QCOMPARE(failureText(m_repository->signIn(QStringLiteral("anna@example.de"), password)), error);
        QVERIFY(!m_env->storedAccessToken());
        QVERIFY(!m_env->storedRefreshToken());
    }

    void logOutDeletesBothTokensWhateverTheBackendSays_data()
    {
        QTest::addColumn<bool>("sessionStored");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("fails");
        QTest::newRow("signed out") << true << 200 << false;
        QTest::newRow("session already gone") << true << 401 << false;
        QTest::newRow("server error") << true << 500 << true;
        // Nothing to sign out of: no request, and no failure either.
        QTest::newRow("no session stored") << false << 200 << false;
    }
    void logOutDeletesBothTokensWhateverTheBackendSays()
    {
        QFETCH(bool, sessionStored);
        QFETCH(int, status);
        QFETCH(bool, fails);
        if (sessionStored)
            m_env->signIn(QStringLiteral("anna@example.de"));
        if (status != 200)
            m_env->backend().respond("POST", QStringLiteral("/auth/logout"),
                                     BackendResponse::error(status, QStringLiteral("nope")));
        const std::exception_ptr failure = awaitFailure(m_repository->logOut());
        QCOMPARE(bool(failure), fails);
        QVERIFY(!m_env->storedAccessToken());
        QVERIFY(!m_env->storedRefreshToken());
        QCOMPARE(m_env->backend().requestCount("POST", QStringLiteral("/auth/logout")) >= 1, sessionStored);
    }

    // The start's question: a workstation without a session gets the refusal as the answer, without a
    // request; everything else comes as from getCurrentUser.
    void currentUserUnlessSignedOut_data()
    {
        QTest::addColumn<bool>("sessionStored");
        QTest::addColumn<std::optional<Json>>("answer");
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<int>("sent");
        QTest::newRow("no session stored")
            << false << std::optional<Json>() << u"signed out: No access token found"_qs << 0;
        QTest::newRow("signed in") << true << std::optional<Json>() << u"user anna@example.de Anna"_qs << 1;
        QTest::newRow("unreadable record")
            << true << std::optional<Json>(Json{{"email", "anna@example.de"}, {"first_name", "Anna"}})
            << uR"(thrown Failed to parse user data: key "last_name": missing)"_qs << 1;
        QTest::newRow("empty answer") << true << std::optional<Json>(Json::object())
                                      << u"thrown NoResponseError(code: 500): Expected a single entity response, but "
                                         u"got an empty or invalid response"_qs
                                      << 1;
    }
    void currentUserUnlessSignedOut()
    {
        QFETCH(bool, sessionStored);
        QFETCH(std::optional<Json>, answer);
        QFETCH(QString, outcome);
        QFETCH(int, sent);
        if (sessionStored)
            m_env->signIn(QStringLiteral("anna@example.de"));
        if (answer)
            m_env->backend().respond("GET", QStringLiteral("/users/current"), BackendResponse::json(*answer));
        QSignalSpy sessionLost(&UnauthorizedNotifier::instance(), &UnauthorizedNotifier::unauthorized);

        QString shown;
        try {
            const UserRepository::CurrentUserAnswer result = await(m_repository->currentUserUnlessSignedOut());
            if (const auto *refusal = std::get_if<UnauthorizedError>(&result))
                shown = u"signed out: "_qs + refusal->errors();
            else
                shown = u"user "_qs + std::get<User>(result).email + u' ' + std::get<User>(result).firstName;
        } catch (const std::exception &error) {
            shown = u"thrown "_qs + QString::fromUtf8(error.what());
        }
        QCOMPARE(shown, outcome);
        QCOMPARE(m_env->backend().requestCount("GET", QStringLiteral("/users/current")), sent);
        QCOMPARE(sessionLost.count(), sessionStored ? 0 : 1);
        if (answer)
            QCOMPARE(failureText(m_repository->getCurrentUser()), outcome.mid(7)); // as the throwing form says
    }

    void readsUsersAndReportsUnreadableOnes()
    {
        m_env->signIn(QStringLiteral("anna@example.de"));
        const User anna = await(m_repository->getCurrentUser());
        QCOMPARE(anna.firstName, QStringLiteral("Anna"));
        QVERIFY(anna.can(QStringLiteral("job.set_billing_status")));
        QVERIFY(anna.notificationCategoriesEnabled.value(InternalNotificationType::kvaDenied));

        m_env->backend().respond("GET", QStringLiteral("/users/current"),
                                 BackendResponse::json({{"email", "anna@example.de"}, {"first_name", "Anna"}}));
        QCOMPARE(failureText(m_repository->getCurrentUser()),
                 QStringLiteral("Failed to parse user data: key \"last_name\": missing"));

        m_env->backend().seed(QStringLiteral("users"), {{"email", "broken@example.de"}});
        QCOMPARE(failureText(m_repository->queryUsers()),
                 QStringLiteral("Failed to parse user data: key \"first_name\": missing"));
    }

    void queryUsersAsksFromTheStart_data()
    {
        QTest::addColumn<std::optional<int>>("count");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("expected");
        QTest::newRow("default page") << std::optional<int>(25) << 0 << QStringLiteral("take=25&skip=0&all=") << 2;
        QTest::newRow("every user") << std::optional<int>() << 0 << QStringLiteral("skip=0&all=") << 2;
        QTest::newRow("second page") << std::optional<int>(25) << 1 << QStringLiteral("take=25&skip=1&all=") << 1;
    }
    void queryUsersAsksFromTheStart()
    {
        QFETCH(std::optional<int>, count);
        QFETCH(int, offset);
        QFETCH(QString, query);
        QFETCH(int, expected);
        m_env->signIn(QStringLiteral("anna@example.de"));
        m_env->backend().addUser(userRecord("ben@example.de", "Ben"), password);
        const auto [total, users] = await(m_repository->queryUsers(count, offset));
        QCOMPARE(total, 2);
        QCOMPARE(users.size(), expected);
        const BackendRequest request = m_env->backend().requests("GET", QStringLiteral("/users")).last();
        // The query as the backend parsed it: the "&" right after "?" of a query without "take" is gone.
        QCOMPARE(request.query.toString(QUrl::FullyEncoded), query);
    }

    void createAndUpdateSendTheUsersWireForm()
    {
        m_env->signIn(QStringLiteral("anna@example.de"));
        User ben = User::fromEntity(UserEntity::fromJson(userRecord("ben+werkstatt@example.de", "Ben")));
        const User created = await(m_repository->createUser(ben, QStringLiteral("Neu#Passwort1"), true));
        QCOMPARE(created.email, ben.email);
        const Json createBody = m_env->backend().requests("POST", QStringLiteral("/users")).last().json();
        QCOMPARE(jsonKeys(createBody),
                 keyList({"email", "first_name", "last_name", "profile_picture", "branch_number", "admin",
                          "blocked_statuses", "notification_categories_enabled", "permissions", "password"}));

        // The e-mail changes: the update goes to the old address, with the picture uploaded first.
        User edited = created;
        edited.email = QStringLiteral("benjamin@example.de");
        const QByteArray png = QByteArray::fromHex("89504e470d0a1a0a0000000d49484452") + QByteArray(32, '\0');
        const User stored = await(m_repository->updateUser(created, edited, png));
        const BackendRequest put = m_env->backend().requests().last();
        QCOMPARE(put.method, QByteArray("PUT"));
        QCOMPARE(put.segments, QStringList({QStringLiteral("users"), QStringLiteral("ben+werkstatt@example.de")}));
        const Json putBody = put.json();
        QVERIFY(!putBody.contains("password") && !putBody.contains("permissions"));
        QCOMPARE(stored.email, QStringLiteral("benjamin@example.de"));
        QVERIFY(stored.profilePicture && m_env->backend().uploadedFiles().contains(*stored.profilePicture));
        QCOMPARE(m_env->backend().uploadedFiles().value(*stored.profilePicture).contentType, QByteArray("image/png"));

        QVERIFY(!m_env->logText().contains(QStringLiteral("Neu#Passwort1")));
    }

    void emailInThePathIsEncodedAsOneSegment()
    {
        m_env->signIn(QStringLiteral("anna@example.de"));
        m_env->backend().addUser(userRecord("a/b?c#d@example.de", "Odd"), password);
        const User odd = await(m_repository->getUser(QStringLiteral("a/b?c#d@example.de")));
        QCOMPARE(odd.firstName, QStringLiteral("Odd"));
        await(m_repository->deleteUser(odd));
        QVERIFY(!m_env->backend().record(QStringLiteral("users"), QStringLiteral("a/b?c#d@example.de")));
    }

    void terminalPin_data()
    {
        QTest::addColumn<std::optional<QString>>("pin");
        QTest::addColumn<std::optional<Json>>("answer"); // none: the backend's own answer
        QTest::addColumn<bool>("hasPin");
        QTest::newRow("set") << std::optional<QString>(QStringLiteral("4711")) << std::optional<Json>() << true;
        QTest::newRow("removed") << std::optional<QString>() << std::optional<Json>() << false;
        QTest::newRow("answer without the flag, pin sent")
            << std::optional<QString>(QStringLiteral("4711")) << std::optional<Json>(Json{{"ok", true}}) << true;
        QTest::newRow("answer without the flag, no pin")
            << std::optional<QString>() << std::optional<Json>(Json{{"ok", true}}) << false;
        QTest::newRow("the backend's flag wins") << std::optional<QString>(QStringLiteral("4711"))
                                                 << std::optional<Json>(Json{{"has_terminal_pin", false}}) << false;
    }
    void terminalPin()
    {
        QFETCH(std::optional<QString>, pin);
        QFETCH(std::optional<Json>, answer);
        QFETCH(bool, hasPin);
        m_env->signIn(QStringLiteral("anna@example.de"));
        if (answer)
            m_env->backend().respond("PUT", QStringLiteral("/users/:email/terminal-pin"),
                                     BackendResponse::json(*answer));
        QCOMPARE(await(m_repository->setTerminalPin(QStringLiteral("anna@example.de"), pin)), hasPin);
        const BackendRequest request = m_env->backend().requests().last();
        QCOMPARE(request.path, QStringLiteral("/users/anna@example.de/terminal-pin"));
        COMPARE_JSON(request.json(), Json({{"pin", pin ? Json(pin->toStdString()) : Json(nullptr)}}));
    }

    void permissionCatalog()
    {
        m_env->signIn(QStringLiteral("anna@example.de"));
        m_env->backend().seedMany(
            QStringLiteral("user-permissions"),
            {Json{{"key", "job.delete"}},
             Json{{"key", "job.set_billing_status"}, {"label", "Abrechnung"}, {"default", true}}});
        const QList<UserPermissionDefinition> catalog = await(m_repository->getPermissionCatalog());
        QCOMPARE(catalog.size(), 2);
        QCOMPARE(catalog.at(0), (UserPermissionDefinition{QStringLiteral("job.delete"), QStringLiteral("job.delete"),
                                                          QString(), false}));
        QCOMPARE(catalog.at(1).label, QStringLiteral("Abrechnung"));
        QVERIFY(catalog.at(1).defaultValue);

        m_env->backend().seed(QStringLiteral("user-permissions"), Json{{"label", "ohne Schlüssel"}});
        QCOMPARE(failureText(m_repository->getPermissionCatalog()),
                 QStringLiteral("Failed to parse permission catalog: key \"key\": missing"));
    }

    void workContracts()
    {
        m_env->signIn(QStringLiteral("anna@example.de"));
        WorkContract contract;
        contract.userEmail = QStringLiteral("anna@example.de");
        contract.startDate = QDateTime(QDate(2025, 3, 1), QTime(0, 0), Qt::UTC);
        contract.hoursPerWeek = 20;
        contract.paymentPerHour = 14.5;
        await(m_repository->createWorkContract(contract));
        const Json created = m_env->backend().requests("POST", QStringLiteral("/work-contracts")).last().json();
        QVERIFY(!created.contains("work_contract_id"));
        COMPARE_JSON(created["start_date"], Json("2025-03-01T00:00:00.000Z"));
        COMPARE_JSON(created["end_date"], Json(nullptr));

        contract.workContractId = QString::fromStdString(
            m_env->backend().records(QStringLiteral("work-contracts")).front()["work_contract_id"].get<std::string>());
        contract.hoursPerWeek = 30;
        await(m_repository->updateWorkContract(contract));
        const BackendRequest put = m_env->backend().requests().last();
        QCOMPARE(put.path, QStringLiteral("/work-contracts/") + contract.workContractId);
        COMPARE_JSON(put.json()["hours_per_week"], Json(30));
    }

    void userTopicCarriesUsersAndSkipsUnreadableOnes()
    {
        m_env->signIn(QStringLiteral("anna@example.de"));
        QSignalSpy messages(m_repository->user(), &TopicStream::message);
        QTRY_COMPARE(m_env->backend().subscribedTopics(), QStringList{QStringLiteral("users")});

        m_env->backend().publish(QStringLiteral("users"), QStringLiteral("update"), Json{{"email", "x@example.de"}});
        m_env->backend().updateRecord(QStringLiteral("users"), QStringLiteral("anna@example.de"),
                                      {{"first_name", "Annabell"}});
        QTRY_COMPARE(messages.count(), 1);
        const User user = messages.first().first().value<TopicMessage>().record<User>();
        QCOMPARE(user.firstName, QStringLiteral("Annabell"));
        QVERIFY(m_env->logText().contains(QStringLiteral("[ERROR] Failed to parse user update")));

        await(m_repository->cancelSubscription());
        QTRY_COMPARE(m_env->backend().openWebSocketCount(), 0);
    }

private:
    std::unique_ptr<ApiTestEnvironment> m_env;
    std::unique_ptr<ApiUserRepository> m_repository;
};

MORVANTIS_GUILESS_TEST(ApiUserRepositoryTest)
#include "api_user_repository_test.moc"
