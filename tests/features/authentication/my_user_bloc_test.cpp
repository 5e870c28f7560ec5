#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "api_repository/api_error.h"
#include "core/logging/logger.h"
#include "fake_user_repository.h"
#include "features/authentication/blocs/my_user_bloc.h"
#include "support/run_until_idle.h"
#include "support/state_recorder.h"
#include "support/test_main.h"

using namespace authentication;

namespace {

User worker(const QString &email, const QString &firstName)
{
    User user;
    user.email = email;
    user.firstName = firstName;
    user.lastName = QStringLiteral("Berg");
    return user;
}

const QString anna = QStringLiteral("anna@example.de");
const QString ben = QStringLiteral("ben@example.de");

} // namespace

class MyUserBlocTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        QVERIFY(m_logDir.isValid());
        logger().setFilePath(m_logDir.filePath(QStringLiteral("log-%1.txt").arg(++m_logNumber)));
        m_repository = std::make_shared<FakeUserRepository>();
        m_repository->currentUser = worker(anna, QStringLiteral("Anna"));
        m_bloc = std::make_unique<MyUserBloc>(m_repository);
    }

    void cleanup()
    {
        m_repository->release();
        m_bloc.reset();
        m_repository.reset();
    }

    void getMyUserLoadsAndFollowsTheSignedInUser()
    {
        StateRecorder recorder(*m_bloc);
        m_bloc->add(GetMyUser{});
        QTRY_COMPARE(recorder.states.size(), 1);
        QCOMPARE(recorder.states.first(), (MyUserState{MyUserStatus::success, m_repository->currentUser}));
        QCOMPARE(m_repository->calls, (QStringList{QStringLiteral("getCurrentUser"), QStringLiteral("user")}));
    }

    void onlyTheUsersOwnRecordReloadsIt()
    {
        m_bloc->add(GetMyUser{});
        QTRY_COMPARE(m_bloc->state().status, MyUserStatus::success);
        m_repository->calls.clear();
        StateRecorder recorder(*m_bloc);

        m_repository->publishUser(worker(ben, QStringLiteral("Ben")));
        m_repository->publishUser(std::nullopt);
        runUntilIdle();
        QVERIFY(m_repository->calls.isEmpty());
        QVERIFY(recorder.states.isEmpty());

        // The answer of the backend is taken, not the record the topic carried.
        m_repository->currentUser = worker(anna, QStringLiteral("Annabell"));
        m_repository->publishUser(worker(anna, QStringLiteral("veraltet")));
        QTRY_COMPARE(recorder.states.size(), 1);
        QCOMPARE(recorder.states.first(), (MyUserState{MyUserStatus::success, m_repository->currentUser}));
        QCOMPARE(m_repository->calls, QStringList{QStringLiteral("getCurrentUser")});
    }

    void failedLoadTakesNoListenerAndALaterOneMay()
    {
        m_repository->failWith(QStringLiteral("getCurrentUser"), UnknownError(502, QStringLiteral("Bad Gateway")));
        m_bloc->add(GetMyUser{});
        QTRY_COMPARE(m_bloc->state(), (MyUserState{MyUserStatus::failure, std::nullopt}));
        QCOMPARE(m_repository->calls, QStringList{QStringLiteral("getCurrentUser")});
        QVERIFY(logText().contains(QStringLiteral("[ERROR] Aktueller Nutzer konnte nicht geladen werden ")));

        m_repository->succeed(QStringLiteral("getCurrentUser"));
        m_bloc->add(GetMyUser{});
        QTRY_COMPARE(m_bloc->state().status, MyUserStatus::success);
        QCOMPARE(m_repository->calls.count(QStringLiteral("user")), 1);
    }

    void secondLoadKeepsTheFirstListener()
    {
        m_bloc->add(GetMyUser{});
        m_bloc->add(GetMyUser{});
        QTRY_COMPARE(m_repository->calls.count(QStringLiteral("getCurrentUser")), 2);
        QCOMPARE(m_repository->calls.count(QStringLiteral("user")), 1);

        m_repository->publishUser(worker(anna, QStringLiteral("Anna")));
        QTRY_COMPARE(m_repository->calls.count(QStringLiteral("getCurrentUser")), 3);
        runUntilIdle();
        QCOMPARE(m_repository->calls.count(QStringLiteral("getCurrentUser")), 3); // one reload per message
    }

    void failedReloadKeepsTheUser()
    {
        m_bloc->add(GetMyUser{});
        QTRY_COMPARE(m_bloc->state().status, MyUserStatus::success);
        const MyUserState loaded = m_bloc->state();
        m_repository->failWith(QStringLiteral("getCurrentUser"), NetworkError("Connection refused"));

        m_repository->publishUser(worker(anna, QStringLiteral("Anna")));
        QTRY_VERIFY(logText().contains(
            QStringLiteral("[ERROR] Aktueller Nutzer konnte nicht aktualisiert werden Connection refused")));
        QCOMPARE(m_bloc->state(), loaded);
    }

    void closingStopsFollowing()
    {
        m_bloc->add(GetMyUser{});
        QTRY_COMPARE(m_bloc->state().status, MyUserStatus::success);
        m_bloc->close();
        m_repository->calls.clear();
        m_repository->publishUser(worker(anna, QStringLiteral("Anna")));
        runUntilIdle();
        QVERIFY(m_repository->calls.isEmpty());
    }

private:
    QString logText() const
    {
        logger().flush();
        QFile file(logger().filePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir m_logDir;
    int m_logNumber = 0;
    std::shared_ptr<FakeUserRepository> m_repository;
    std::unique_ptr<MyUserBloc> m_bloc;
};

MORVANTIS_GUILESS_TEST(MyUserBlocTest)
#include "my_user_bloc_test.moc"
