#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QString>

#include "branch_repository/models/branch.h"
#include "core/bloc/editor_bloc.h"
#include "status_repository/models/status.h"
#include "user_repository/models/user.h"
#include "user_repository/models/user_permission_definition.h"
#include "user_repository/models/work_contract.h"

class BranchRepository;
class StatusRepository;
class UserRepository;

namespace workers {

enum class AddWorkerStatus { initial, loading, loaded, saved, terminalPinSaved, error };

struct AddWorkerState {
    AddWorkerStatus status = AddWorkerStatus::initial;
    std::optional<User> user; // the stored worker; none until a new one was created
    bool admin = false;
    std::optional<Branch> branch;
    std::optional<QByteArray> image; // chosen here; every save of a stored worker uploads it
    bool removedImage = false;
    QList<Status> blockedStatuses;
    QList<Status> statuses; // every job status of the shop
    NotificationCategories notificationCategoriesEnabled;
    QList<UserPermissionDefinition> permissionCatalog;
    QMap<QString, bool> permissions;
    std::optional<QString> message;
    bool messageOverride = false; // never carried over
    // The backend confirmed the deletion of the stored worker; the editor closes only then.
    bool deleted = false;

    bool operator==(const AddWorkerState &) const = default;

    static AddWorkerState inital(std::optional<Branch> branch, std::optional<User> worker);
};

struct LoadStatusUser {};
struct UploadProfilePicture {
    QString path;
};
struct RemoveProfilePicture {};
struct DataChanged {
    std::optional<Branch> branch;
    std::optional<bool> admin; // given: only the flag changes
};
struct ToggleBlockedStatus {
    Status status;
};
struct ToggleNotificationCategory {
    InternalNotificationType category;
};
struct TogglePermission {
    QString key;
};
struct EditUser {
    User worker;
    QString password; // empty: unchanged
    bool signedInAdmin = false;
};
struct AddUser {
    QString password;
    User worker;
    bool signedInAdmin = false;
};
struct SaveContract {
    WorkContract contract;
};
struct SetWorkerTerminalPin {
    std::optional<QString> pin; // none removes the PIN
};
struct DeleteUser {
    User worker;
};

// One worker being created or edited, with everything the editor changes before saving, the lists it
// offers, and the worker's create, update, delete, contracts and stamping PIN.
class AddWorkerBloc : public EditorBloc<AddWorkerState, User> {
    Q_OBJECT

public:
    AddWorkerBloc(std::optional<Branch> branch, std::shared_ptr<BranchRepository> branches,
                  std::shared_ptr<StatusRepository> statuses, std::shared_ptr<UserRepository> users,
                  std::optional<User> worker, QObject *parent = nullptr);

    void add(const LoadStatusUser &event);
    void add(const UploadProfilePicture &event);
    void add(const RemoveProfilePicture &event);
    void add(const DataChanged &event);
    void add(const ToggleBlockedStatus &event);
    void add(const ToggleNotificationCategory &event);
    void add(const TogglePermission &event);
    void add(const EditUser &event);
    void add(const AddUser &event);
    void add(const SaveContract &event);
    void add(const SetWorkerTerminalPin &event);
    void add(const DeleteUser &event);

    std::shared_ptr<BranchRepository> branchRepository() const { return m_branches; }

    // One entry per catalogue entry, in catalogue order: the edited value, else the default.
    static QMap<QString, bool> permissionsToSend(const AddWorkerState &state);

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onUpload(QString path);
    // What a save sends beside the worker: a new password (empty: unchanged) and, for an admin signed
    // in, the permissions.
    struct SaveOptions {
        QString password;
        bool signedInAdmin = false;
    };
    void startSave(User worker, bool create, SaveOptions options, const QString &event);
    QCoro::Task<User> prepareRecord(User worker, bool creating) override;
    QCoro::Task<User> createRecord(User worker) override;
    QCoro::Task<User> updateRecord(User previous, User worker) override;
    AddWorkerState failedState(EditorStep step, const std::exception &error, const QString &logged) const override;
    void recordDeleted() override;
    bool includesPermissions() const;
    std::optional<QString> newPassword() const;
    QCoro::Task<void> onSaveContract(WorkContract contract);
    QCoro::Task<void> onSetPin(std::optional<QString> pin);
    AddWorkerState errorState(const std::exception &error) const;
    // The state of a step with `status`; a message override is cleared.
    AddWorkerState step(AddWorkerStatus status) const;
    User workerToSave(const User &entered, bool filterBlocked) const;

    std::shared_ptr<BranchRepository> m_branches;
    std::shared_ptr<StatusRepository> m_statuses;
    std::shared_ptr<UserRepository> m_users;
    bool m_statusesLoaded = false;
    SaveOptions m_saveOptions;
};

} // namespace workers
