/*
 * Answers the repository calls of the worker tests from plain lists that a test fills beforehand.
 * The scripted methods await script.step with a text naming the call, and through this a test can
 * make that call fail, hold it back or look it up afterwards. What stands before the step happens
 * even if the call then fails; what stands after it happens once the step lets the call through.
 * Contracts are kept apart from the users and joined by email when a single worker is fetched.
 */
#pragma once

#include <QList>
#include <QStringList>

#include "core/topics/topic_stream.h"
#include "support/call_script.h"
#include "user_repository/user_repository.h"

// The shop's workers in memory, with a record of what every write sent.
class FakeWorkerUserRepository : public UserRepository {
public:
    CallScript script;
    TopicStream stream;
    // The order here is the order of the pages, and the first entry also counts as the current
    // user.
    QList<User> users;
    QList<UserPermissionDefinition> catalog;
    QList<std::pair<std::optional<int>, int>> queries; // count and offset of every query
    // What the last create or update sent.
    std::optional<User> sentUser;
    std::optional<QString> sentPassword;
    bool sentPermissions = false;
    // Set by updateUser alone, so createUser leaves the picture of an earlier update in place.
    std::optional<QByteArray> sentPicture;
    QList<WorkContract> contracts;

    QCoro::Task<void> signIn(QString, QString) override { co_return; }
    QCoro::Task<void> logOut() override { co_return; }
    // value(0) gives a default User for an empty list instead of asserting.
    QCoro::Task<User> getCurrentUser() override { co_return users.value(0); }
    TopicStream *user() override { return &stream; }
    QCoro::Task<void> cancelSubscription() override { co_return; }

    QCoro::Task<std::pair<qint64, QList<User>>> queryUsers(std::optional<int> count = 25, int offset = 0) override
    {
        // Noted before the step, so a failing or held query is on record too.
        queries.append({count, offset});
        // The page is cut before the step, so a held query answers with the list as it was when
        // asked. With 30 users, count 25 and offset 25 give the last 5; no count gives all from
        // the offset on.
        const QList<User> answer = count ? users.mid(offset, *count) : users.mid(offset);
        const qint64 total = users.size();
        co_await script.step(QStringLiteral("queryUsers %1").arg(offset));
        co_return std::pair<qint64, QList<User>>{total, answer};
    }
    QCoro::Task<User> getUser(QString email) override
    {
        co_await script.step(QStringLiteral("getUser ") + email);
        for (const User &user : users) {
            if (user.email == email) {
                // The contracts go onto a copy. Appended to the stored user, they would pile up
                // with each fetch.
                User found = user;
                for (const WorkContract &contract : contracts) {
                    if (contract.userEmail == email)
                        found.workContracts.append(contract);
                }
                co_return found;
            }
        }
        // An unknown email yields an empty User, not an error.
        co_return User{};
    }
    QCoro::Task<User> createUser(User user, std::optional<QString> password = std::nullopt,
                                 bool includePermissions = false) override
    {
        // Recorded before the step, so a test can check what was sent even when the call is
        // scripted to fail; the list grows only after it.
        sentUser = user;
        sentPassword = password;
        sentPermissions = includePermissions;
        co_await script.step(QStringLiteral("createUser ") + user.email);
        users.append(user);
        co_return user;
    }
    QCoro::Task<User> updateUser(User previous, User edited, std::optional<QByteArray> picture = std::nullopt,
                                 bool includePermissions = false,
                                 std::optional<QString> password = std::nullopt) override
    {
        sentUser = edited;
        sentPassword = password;
        sentPermissions = includePermissions;
        sentPicture = picture;
        co_await script.step(QStringLiteral("updateUser ") + previous.email);
        // The answer is the edited worker, while the list keeps the record from before; getUser
        // still reads that one.
        co_return edited;
    }
    QCoro::Task<void> deleteUser(User user) override
    {
        co_await script.step(QStringLiteral("deleteUser ") + user.email);
    }
    QCoro::Task<bool> setTerminalPin(QString email, std::optional<QString> pin) override
    {
        // The text tells set from removed but leaves the PIN itself out.
        co_await script.step(QStringLiteral("setTerminalPin ") + email +
                             (pin ? QStringLiteral(" set") : QStringLiteral(" removed")));
        co_return pin.has_value();
    }
    QCoro::Task<QList<UserPermissionDefinition>> getPermissionCatalog() override
    {
        const QList<UserPermissionDefinition> answer = catalog;
        co_await script.step(QStringLiteral("getPermissionCatalog"));
        co_return answer;
    }
    QCoro::Task<void> createWorkContract(WorkContract contract) override
    {
        co_await script.step(QStringLiteral("createWorkContract"));
        // Ids count up from the list's size: the first contract becomes c1, the next c2. A failed
        // step adds none.
        contract.workContractId = QStringLiteral("c%1").arg(contracts.size() + 1);
        contracts.append(contract);
    }
    QCoro::Task<void> updateWorkContract(WorkContract contract) override
    {
        co_await script.step(QStringLiteral("updateWorkContract ") + contract.workContractId);
        // Matches by id; an id not in the list changes nothing.
        for (WorkContract &stored : contracts) {
            if (stored.workContractId == contract.workContractId)
                stored = contract;
        }
    }
};

inline User workerRecord(const QString &email, const QString &first, const QString &last, bool admin = false,
                         std::optional<int> branch = std::nullopt)
{
    User user;
    user.email = email;
    user.firstName = first;
    user.lastName = last;
    user.admin = admin;
    user.branchNumber = branch;
    return user;
}
