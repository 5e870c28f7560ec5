#pragma once

#include <exception>
#include <optional>
#include <stdexcept>

#include <QCoro/QCoroTask>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QStringList>

#include "core/topics/topic_stream.h"
#include "support/release_gate.h"
#include "user_repository/user_repository.h"

// An in-memory user repository for state-holder tests: records every call in order, and lets a test
// make any method fail or wait until released.
class FakeUserRepository : public QObject, public UserRepository {
    Q_OBJECT

public:
    QStringList calls;
    User currentUser;

    template <typename Error> void failWith(const QString &method, Error error)
    {
        m_failures.insert(method, std::make_exception_ptr(std::move(error)));
    }
    void succeed(const QString &method) { m_failures.remove(method); }
    // The method waits until `release` is called.
    void stall(const QString &method) { m_stalled.insert(method); }
    void release()
    {
        m_stalled.clear();
        m_held.release();
    }

    TopicStream &userStream() { return m_users; }
    void publishUser(const std::optional<User> &user, const QString &event = QStringLiteral("update"))
    {
        m_users.publish({event, user ? QVariant::fromValue(*user) : QVariant()});
    }

    QCoro::Task<void> signIn(QString email, QString) override { co_await step(QStringLiteral("signIn ") + email); }
    QCoro::Task<void> logOut() override { co_await step(QStringLiteral("logOut")); }
    QCoro::Task<User> getCurrentUser() override
    {
        co_await step(QStringLiteral("getCurrentUser"));
        co_return User(currentUser); // a copy: GCC 12 moves from a member named in co_return
    }
    // Set: the start's question is answered with this refusal as a value, as a workstation without a
    // stored session answers it.
    std::optional<UnauthorizedError> signedOut;
    QCoro::Task<CurrentUserAnswer> currentUserUnlessSignedOut() override
    {
        if (!signedOut) {
            CurrentUserAnswer answer = co_await UserRepository::currentUserUnlessSignedOut();
            co_return answer;
        }
        co_await step(QStringLiteral("currentUserUnlessSignedOut"));
        co_return CurrentUserAnswer(*signedOut);
    }
    TopicStream *user() override
    {
        calls << QStringLiteral("user");
        return &m_users;
    }
    QCoro::Task<void> cancelSubscription() override { co_await step(QStringLiteral("cancelSubscription")); }

    QCoro::Task<std::pair<qint64, QList<User>>> queryUsers(std::optional<int>, int) override { unused(); }
    QCoro::Task<User> getUser(QString) override { unused(); }
    QCoro::Task<User> createUser(User, std::optional<QString>, bool) override { unused(); }
    QCoro::Task<User> updateUser(User, User, std::optional<QByteArray>, bool, std::optional<QString>) override
    {
        unused();
    }
    QCoro::Task<void> deleteUser(User) override { unused(); }
    QCoro::Task<bool> setTerminalPin(QString, std::optional<QString>) override { unused(); }
    QCoro::Task<QList<UserPermissionDefinition>> getPermissionCatalog() override { unused(); }
    QCoro::Task<void> createWorkContract(WorkContract) override { unused(); }
    QCoro::Task<void> updateWorkContract(WorkContract) override { unused(); }

private:
    [[noreturn]] static void unused() { throw std::logic_error("not used by the session holders"); }

    // Method names are the call's first word, so "signIn anna@..." is scripted as "signIn".
    QCoro::Task<void> step(QString call)
    {
        calls << call;
        const QString method = call.section(u' ', 0, 0);
        if (m_stalled.contains(method)) {
            ReleaseGate::Wait held = m_held.wait();
            co_await held;
        }
        if (const std::exception_ptr failure = m_failures.value(method))
            std::rethrow_exception(failure);
    }

    TopicStream m_users;
    QMap<QString, std::exception_ptr> m_failures;
    QSet<QString> m_stalled;
    ReleaseGate m_held;
};
