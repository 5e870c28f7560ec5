/*
 * Declares the user repository that works against the backend. It fills UserRepository on top of
 * ApiRecordRepository, which supplies the record requests and the live topic, and adds the
 * session: signIn stores the tokens that logOut later removes.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "core/storage/app_storage.h"
#include "user_repository/user_repository.h"

class ApiUserRepository : public ApiRecordRepository<UserRepository, User> {
public:
    explicit ApiUserRepository(std::shared_ptr<ExpressApiRepository> api);

    QCoro::Task<void> signIn(QString email, QString password) override;
    QCoro::Task<void> logOut() override;
    QCoro::Task<User> getCurrentUser() override;
    QCoro::Task<CurrentUserAnswer> currentUserUnlessSignedOut() override;

    TopicStream *user() override;

    /* Default arguments of virtual methods follow the static type at the call, so these must match
       the ones in UserRepository, or the same call would behave differently through the interface. */
    QCoro::Task<std::pair<qint64, QList<User>>> queryUsers(std::optional<int> count = 25, int offset = 0) override;
    QCoro::Task<User> getUser(QString email) override;
    QCoro::Task<User> createUser(User user, std::optional<QString> password = std::nullopt,
                                 bool includePermissions = false) override;
    QCoro::Task<User> updateUser(User previous, User edited, std::optional<QByteArray> picture = std::nullopt,
                                 bool includePermissions = false,
                                 std::optional<QString> password = std::nullopt) override;
    QCoro::Task<void> deleteUser(User user) override;
    /* Gives back whether the user has a PIN after the change. */
    QCoro::Task<bool> setTerminalPin(QString email, std::optional<QString> pin) override;
    QCoro::Task<QList<UserPermissionDefinition>> getPermissionCatalog() override;
    QCoro::Task<void> createWorkContract(WorkContract contract) override;
    QCoro::Task<void> updateWorkContract(WorkContract contract) override;

private:
    /* Holds both session tokens under AppStorage's keys. */
    AppStorage m_storage;
};
