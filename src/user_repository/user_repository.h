#pragma once

#include <chrono>
#include <optional>
#include <utility>
#include <variant>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "api_repository/api_error.h"
#include "user_repository/models/user.h"
#include "user_repository/models/user_permission_definition.h"
#include "user_repository/models/work_contract.h"

class TopicStream;

// Sign-in and sign-out, and the shop's workers. Failures are thrown: the client's ApiError classes
// unchanged, a RecordParseError ("Failed to parse user data: ...") for an answer that cannot be read.
class UserRepository {
public:
    virtual ~UserRepository() = default;

    // Stores the access and then the refresh token of the answer. The password travels only in this
    // request's body and is never logged. A wrong password is the backend's error; it ends no session.
    virtual QCoro::Task<void> signIn(QString email, QString password) = 0;
    // Deletes both tokens whatever the backend answers; a refused (401) logout counts as done, any
    // other failure is thrown after the tokens are gone.
    virtual QCoro::Task<void> logOut() = 0;
    virtual QCoro::Task<User> getCurrentUser() = 0;
    // The signed-in user, or the refusal when this workstation holds no session at all: the start's
    // everyday case without one, answered as a value. Every other failure is thrown as by getCurrentUser,
    // which is all a repository without that distinction does; a key store that does not answer within
    // `storedSessionWithin` fails with SecureKeyStoreError.
    using CurrentUserAnswer = std::variant<User, UnauthorizedError>;
    // A few seconds: a key store that answers at all does so in milliseconds, and the start shows only a
    // spinner meanwhile.
    static constexpr std::chrono::seconds storedSessionWithin{5};
    virtual QCoro::Task<CurrentUserAnswer> currentUserUnlessSignedOut()
    {
        User user = co_await getCurrentUser();
        co_return CurrentUserAnswer(std::move(user));
    }

    // Live "users" topic; the first call connects. Messages carry a User for every worker of the shop.
    virtual TopicStream *user() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;

    // Total count and the users from `offset` on; `count` none asks for every user.
    virtual QCoro::Task<std::pair<qint64, QList<User>>> queryUsers(std::optional<int> count = 25, int offset = 0) = 0;
    virtual QCoro::Task<User> getUser(QString email) = 0;
    // `password` for a new user; `includePermissions` sends the permission map too.
    virtual QCoro::Task<User> createUser(User user, std::optional<QString> password = std::nullopt,
                                         bool includePermissions = false) = 0;
    // Uploads `picture` first (it becomes the profile picture), then saves `edited` under the e-mail of
    // `previous`, so the e-mail itself can change.
    virtual QCoro::Task<User> updateUser(User previous, User edited, std::optional<QByteArray> picture = std::nullopt,
                                         bool includePermissions = false,
                                         std::optional<QString> password = std::nullopt) = 0;
    virtual QCoro::Task<void> deleteUser(User user) = 0;
    // None removes the PIN. Whether the user now has a PIN.
    virtual QCoro::Task<bool> setTerminalPin(QString email, std::optional<QString> pin) = 0;
    virtual QCoro::Task<QList<UserPermissionDefinition>> getPermissionCatalog() = 0;
    virtual QCoro::Task<void> createWorkContract(WorkContract contract) = 0;
    virtual QCoro::Task<void> updateWorkContract(WorkContract contract) = 0;
};
