/*
 * Keeps the editing state of one employee record and turns user events into new states. Simple
 * changes (admin flag, branch, blocked statuses, notification categories, permissions) are emitted
 * directly, while loading, contracts and the PIN run as coroutines that emit a loading state first
 * and a result or error state last. Saving and deleting go through the EditorBloc base, which this
 * class supplies with the prepared record, the repository calls and the error states.
 * LoadStatusUser should come before editing and saving, because the blocked-status filter, the
 * permission defaults and the sending of permissions all depend on what it fetched.
 */
#include "features/workers/blocs/add_worker_bloc.h"

#include <QFile>

#include "api_repository/api_error.h"
#include "branch_repository/branch_repository.h"
#include "core/bloc/state_with_status.h"
#include "core/logging/logger.h"
#include "status_repository/status_repository.h"
#include "user_repository/user_repository.h"

namespace workers {

AddWorkerState AddWorkerState::inital(std::optional<Branch> branch, std::optional<User> worker)
{
    AddWorkerState state;
    state.branch = std::move(branch);
    // The editable values are copied out of the record first, since the move below empties it.
    // Without a worker they keep the defaults of AddWorkerState.
    if (worker) {
        state.admin = worker->admin;
        state.blockedStatuses = worker->blockedStatuses;
        state.notificationCategoriesEnabled = worker->notificationCategoriesEnabled;
        state.permissions = worker->permissions;
    }
    state.user = std::move(worker);
    return state;
}

// Walks the catalogue, not the stored map, so keys unknown to the catalogue drop out and missing
// ones get their default. With a catalogue of a (default true) and b (default false) and stored
// values b=true, c=true, the result is a=true, b=true. An empty catalogue gives an empty map.
QMap<QString, bool> AddWorkerBloc::permissionsToSend(const AddWorkerState &state)
{
    QMap<QString, bool> result;
    for (const UserPermissionDefinition &entry : state.permissionCatalog)
        result.insert(entry.key, state.permissions.value(entry.key, entry.defaultValue));
    return result;
}

// Only deletion is bound to a repository call here; creating and updating go through createRecord
// and updateRecord. The base is initialised before the members, so users is still intact when
// callOf reads it and is moved into m_users afterwards.
AddWorkerBloc::AddWorkerBloc(std::optional<Branch> branch, std::shared_ptr<BranchRepository> branches,
                             std::shared_ptr<StatusRepository> statuses, std::shared_ptr<UserRepository> users,
                             std::optional<User> worker, QObject *parent)
    : EditorBloc(QStringLiteral("AddWorkerBloc"), AddWorkerState::inital(std::move(branch), std::move(worker)),
                 &AddWorkerState::user,
                 {.create = {.logSentence = QStringLiteral("Fehler beim Erstellen eines Mitarbeiters ")},
                  .update = {.logSentence = QStringLiteral("Fehler beim Bearbeiten eines Mitarbeiters ")},
                  .remove = {.logSentence = QStringLiteral("Fehler beim Löschen eines Mitarbeiters ")}},
                 {.remove = callOf(users, &UserRepository::deleteUser)}, parent)
    , m_branches(std::move(branches))
    , m_statuses(std::move(statuses))
    , m_users(std::move(users))
{
}

void AddWorkerBloc::add(const LoadStatusUser &)
{
    run(onLoad(), QStringLiteral("LoadStatusUser"));
}

void AddWorkerBloc::add(const UploadProfilePicture &event)
{
    run(onUpload(event.path), QStringLiteral("UploadProfilePicture"));
}

void AddWorkerBloc::add(const RemoveProfilePicture &)
{
    // Passes the current status on, so removing the picture does not alter it.
    AddWorkerState next = step(state().status);
    next.image.reset();
    next.removedImage = true;
    emitState(std::move(next));
}

// One event carries one change: if admin is set, the event's branch is not looked at; otherwise
// the branch is replaced by whatever the event holds.
void AddWorkerBloc::add(const DataChanged &event)
{
    AddWorkerState next = step(AddWorkerStatus::loaded);
    if (event.admin)
        next.admin = *event.admin;
    else
        next.branch = event.branch;
    emitState(std::move(next));
}

void AddWorkerBloc::add(const ToggleBlockedStatus &event)
{
    QList<Status> blocked = state().blockedStatuses;
    const qsizetype index = blocked.indexOf(event.status);
    if (index >= 0)
        blocked.removeAt(index);
    else
        blocked.append(event.status);
    AddWorkerState next = step(AddWorkerStatus::loaded);
    next.blockedStatuses = std::move(blocked);
    emitState(std::move(next));
}

void AddWorkerBloc::add(const ToggleNotificationCategory &event)
{
    NotificationCategories categories = state().notificationCategoriesEnabled;
    // A category with no entry counts as off, so its first toggle switches it on.
    categories[event.category] = !categories.value(event.category, false);
    AddWorkerState next = step(AddWorkerStatus::loaded);
    next.notificationCategoriesEnabled = std::move(categories);
    emitState(std::move(next));
}

void AddWorkerBloc::add(const TogglePermission &event)
{
    QMap<QString, bool> permissions = state().permissions;
    // A missing key counts as false here, whatever its catalogue default. onLoad therefore writes
    // a value for every catalogue key beforehand; without that, toggling a key whose default is
    // true would leave it true.
    permissions[event.key] = !permissions.value(event.key, false);
    AddWorkerState next = step(AddWorkerStatus::loaded);
    next.permissions = std::move(permissions);
    emitState(std::move(next));
}

void AddWorkerBloc::add(const EditUser &event)
{
    startSave(event.worker, false, {event.password, event.signedInAdmin}, QStringLiteral("EditUser"));
}

void AddWorkerBloc::add(const AddUser &event)
{
    startSave(event.worker, true, {event.password, event.signedInAdmin}, QStringLiteral("AddUser"));
}

void AddWorkerBloc::startSave(User worker, bool create, SaveOptions options, const QString &event)
{
    // An ignored save must leave the options of the one running alone.
    if (!acceptsStep())
        return;
    // Must be stored before the save starts, because newPassword and includesPermissions read it
    // while the save runs.
    m_saveOptions = std::move(options);
    save(std::move(worker), create, event);
}

void AddWorkerBloc::add(const SaveContract &event)
{
    run(onSaveContract(event.contract), QStringLiteral("SaveContract"));
}

void AddWorkerBloc::add(const SetWorkerTerminalPin &event)
{
    // onSetPin dereferences the user without checking, so the event is dropped while there is no
    // record.
    if (!state().user)
        return;
    run(onSetPin(event.pin), QStringLiteral("SetWorkerTerminalPin"));
}

void AddWorkerBloc::add(const DeleteUser &event)
{
    remove(event.worker, QStringLiteral("DeleteUser"));
}

QCoro::Task<void> AddWorkerBloc::onLoad()
{
    emitState(step(AddWorkerStatus::loading));
    try {
        const QString search;
        const std::optional<int> all;
        auto [total, statuses] = co_await guard(m_statuses->queryStatus(search, all));
        Q_UNUSED(total);
        QList<UserPermissionDefinition> catalog;
        // The catalogue has its own handler so that its failure does not discard the statuses. The
        // catalogue then stays empty, the permissions become empty too, and includesPermissions
        // keeps them out of the save.
        try {
            catalog = co_await guard(m_users->getPermissionCatalog());
        } catch (const std::exception &error) {
            logError(QStringLiteral("Fehler beim Laden der Berechtigungen "), error);
        }
        // Set only after the status query succeeded; from here on workerToSave may filter against
        // the list.
        m_statusesLoaded = true;
        AddWorkerState loaded = step(AddWorkerStatus::loaded);
        loaded.statuses = statuses;
        loaded.permissionCatalog = catalog;
        // Needs the catalogue assigned just above, as the defaults for missing keys come from it.
        loaded.permissions = permissionsToSend(loaded);
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        const QString text = logError(QStringLiteral("Fehler beim Laden der Status "), error);
        emitState(stateWithStatusAndOverride(state(), AddWorkerStatus::error, shownText(error)));
        Q_UNUSED(text);
    }
}

// Reads the file synchronously and only places its bytes in the state; they are sent later by
// updateRecord.
QCoro::Task<void> AddWorkerBloc::onUpload(QString path)
{
    emitState(step(AddWorkerStatus::loading));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        const QString text = file.errorString();
        logger().error(text, text, currentStackTrace());
        emitState(stateWithStatusAndOverride(
            state(), AddWorkerStatus::error,
            QStringLiteral("Ausgewähltes Bild kann nicht verwendet werden: Die Datei konnte nicht gelesen werden."),
            true));
        co_return;
    }
    const QByteArray bytes = file.readAll();
    AddWorkerState next = step(AddWorkerStatus::loaded);
    next.image = bytes;
    // Withdraws an earlier RemoveProfilePicture, so a new picture and the removal mark never stand
    // together.
    next.removedImage = false;
    emitState(std::move(next));
}

AddWorkerState AddWorkerBloc::errorState(const std::exception &error) const
{
    // The pointer form of the cast yields null for other error types, which then fall through to
    // the general text. For a ForbiddenError, errors() is set inside the brackets of the message.
    if (const auto *forbidden = dynamic_cast<const ForbiddenError *>(&error)) {
        return stateWithStatusAndOverride(
            state(), AddWorkerStatus::error,
            QStringLiteral("Beim Speichern des Mitarbeiters ist ein Fehler aufgetreten: Ihnen fehlt die "
                           "Berechtigung dafür (") +
                forbidden->errors() + QStringLiteral(")."),
            true);
    }
    return stateWithStatusAndOverride(state(), AddWorkerStatus::error, shownText(error));
}

// Reads state() afresh on each call, so a state built after a co_await includes edits made during
// the wait.
AddWorkerState AddWorkerBloc::step(AddWorkerStatus status) const
{
    return stateWithStatusAndOverride(state(), status);
}

// Lays the values held in the state over the entered record. Without a chosen branch, the entered
// branch number stays.
User AddWorkerBloc::workerToSave(const User &entered, bool filterBlocked) const
{
    User worker = entered;
    if (state().branch)
        worker.branchNumber = state().branch->branchNumber;
    worker.admin = state().admin;
    if (filterBlocked && m_statusesLoaded) {
        QList<Status> blocked;
        // Keeps the shop's order and drops blocked statuses the shop no longer lists: with shop
        // statuses A, B, C and blocked C, A, X, the result is A, C.
        for (const Status &status : state().statuses) {
            if (state().blockedStatuses.contains(status))
                blocked.append(status);
        }
        worker.blockedStatuses = blocked;
    } else {
        // Without the shop's statuses a filter would drop every blocked status; keep them as they are.
        worker.blockedStatuses = state().blockedStatuses;
    }
    worker.notificationCategoriesEnabled = state().notificationCategoriesEnabled;
    worker.permissions = permissionsToSend(state());
    return worker;
}

QCoro::Task<User> AddWorkerBloc::prepareRecord(User worker, bool creating)
{
    // The flag is inverted: updates filter the blocked statuses, new employees keep the list as it
    // is.
    co_return workerToSave(worker, !creating);
}

// The permissions go along only when an admin signed in and the shop's catalogue is known.
bool AddWorkerBloc::includesPermissions() const
{
    return m_saveOptions.signedInAdmin && !state().permissionCatalog.isEmpty();
}

// An empty field leaves the password as it is, so no empty password is ever sent.
std::optional<QString> AddWorkerBloc::newPassword() const
{
    const QString &password = m_saveOptions.password;
    return password.isEmpty() ? std::nullopt : std::optional<QString>(password);
}

QCoro::Task<User> AddWorkerBloc::createRecord(User worker)
{
    // Hands on the repository's task without being a coroutine itself; password and permission
    // flag are read at the moment of the call.
    return m_users->createUser(std::move(worker), newPassword(), includesPermissions());
}

QCoro::Task<User> AddWorkerBloc::updateRecord(User previous, User worker)
{
    return m_users->updateUser(std::move(previous), std::move(worker), state().image, includesPermissions(),
                               newPassword());
}

// Deletion bypasses errorState because the forbidden text there speaks of saving.
AddWorkerState AddWorkerBloc::failedState(EditorStep step, const std::exception &error, const QString &) const
{
    if (step == EditorStep::remove)
        return stateWithStatusAndOverride(state(), AddWorkerStatus::error, shownText(error));
    return errorState(error);
}

QCoro::Task<void> AddWorkerBloc::onSaveContract(WorkContract contract)
{
    emitState(step(AddWorkerStatus::loading));
    try {
        // An empty id marks a contract that does not exist yet; any other id updates.
        if (contract.workContractId.isEmpty())
            co_await guard(m_users->createWorkContract(contract));
        else
            co_await guard(m_users->updateWorkContract(contract));
        const QString email = state().user ? state().user->email : contract.userEmail;
        // The record is fetched again instead of patching the contract in locally. Only user is
        // replaced, so unsaved edits elsewhere in the state remain.
        const User fetched = co_await guard(m_users->getUser(email));
        AddWorkerState saved = step(AddWorkerStatus::saved);
        saved.user = fetched;
        emitState(std::move(saved));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Speichern eines Vertrags "), error);
        emitState(stateWithStatusAndOverride(state(), AddWorkerStatus::error, shownText(error)));
    }
}

QCoro::Task<void> AddWorkerBloc::onSetPin(std::optional<QString> pin)
{
    emitState(step(AddWorkerStatus::loading));
    try {
        const QString email = state().user->email;
        const bool hasPin = co_await guard(m_users->setTerminalPin(email, pin));
        // Copied after the wait, so it is the current record. hasTerminalPin takes the
        // repository's answer, and the PIN itself is not put into the state.
        User stored = *state().user;
        stored.hasTerminalPin = hasPin;
        AddWorkerState saved = step(AddWorkerStatus::terminalPinSaved);
        saved.user = std::move(stored);
        emitState(std::move(saved));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Speichern des Stempel-PINs "), error);
        // An absent pin means removal, which selects the second text. The error's own text goes
        // only to the log.
        emitState(stateWithStatusAndOverride(state(), AddWorkerStatus::error,
                                             pin ? QStringLiteral("Der Stempel-PIN konnte nicht gespeichert werden.")
                                                 : QStringLiteral("Der Stempel-PIN konnte nicht entfernt werden."),
                                             true));
    }
}

void AddWorkerBloc::recordDeleted()
{
    // The status returns to loaded; the deleted flag alone tells observers that the record is
    // gone.
    AddWorkerState next = step(AddWorkerStatus::loaded);
    next.deleted = true;
    emitState(next);
}

} // namespace workers
