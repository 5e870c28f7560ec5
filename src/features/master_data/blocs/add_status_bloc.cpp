#include "features/master_data/blocs/add_status_bloc.h"

#include "status_repository/status_repository.h"

namespace master_data {

AddStatusState AddStatusBloc::initialState(const std::optional<Status> &status)
{
    AddStatusState state;
    state.statusElement = status;
    if (!status)
        return state;
    state.type = status->type;
    state.automaticNotification = status->automaticNotification;
    state.internal = status->internal;
    state.external = status->external;
    state.clearStorage = status->clearStorage;
    if (status->nextStatus)
        state.nextStatusElement = *status->nextStatus;
    if (status->appointmentStatus)
        state.appointmentStatusElement = *status->appointmentStatus;
    state.color = status->color;
    return state;
}

AddStatusBloc::AddStatusBloc(std::shared_ptr<StatusRepository> repository, std::optional<Status> status,
                             QObject *parent)
    : MasterDataEditorBloc<AddStatusState>(QStringLiteral("AddStatusBloc"), initialState(status), parent)
    , m_repository(std::move(repository))
{
}

void AddStatusBloc::add(const ChangeValue &event)
{
    AddStatusState next = state();
    next.status = AddStatusStatus::loaded;
    if (event.automaticNotification)
        next.automaticNotification = *event.automaticNotification;
    if (event.type)
        next.type = *event.type;
    if (event.color)
        next.color = *event.color;
    if (event.internal)
        next.internal = *event.internal;
    if (event.external)
        next.external = *event.external;
    if (event.clearStorage)
        next.clearStorage = *event.clearStorage;
    next.nextStatusElement = event.nextStatusElement.applyTo(next.nextStatusElement);
    next.appointmentStatusElement = event.appointmentStatusElement.applyTo(next.appointmentStatusElement);
    emitState(next);
}

void AddStatusBloc::add(const AddStatus &event)
{
    if (state().status != AddStatusStatus::loading)
        run(onSave(event.status, true), QStringLiteral("AddStatus"));
}

void AddStatusBloc::add(const EditStatus &event)
{
    if (state().status != AddStatusStatus::loading)
        run(onSave(event.status, false), QStringLiteral("EditStatus"));
}

void AddStatusBloc::add(const DeleteStatus &event)
{
    if (state().status != AddStatusStatus::loading)
        run(onDelete(event.status), QStringLiteral("DeleteStatus"));
}

QCoro::Task<void> AddStatusBloc::onSave(Status status, bool create)
{
    emitStatus(AddStatusStatus::loading);
    try {
        Status stored;
        if (create || !state().statusElement) {
            stored = co_await guard(m_repository->createStatus(status));
        } else {
            const Status loaded = *state().statusElement;
            stored = co_await guard(m_repository->updateStatus(loaded, status));
        }
        AddStatusState saved = state();
        saved.status = AddStatusStatus::saved;
        saved.statusElement = stored;
        emitState(saved);
    } catch (const std::exception &error) {
        const QString text = logError(QString(), error);
        emitFailure(text);
    }
}

QCoro::Task<void> AddStatusBloc::onDelete(Status status)
{
    emitStatus(AddStatusStatus::loading);
    try {
        co_await guard(m_repository->deleteStatus(status));
        emitStatus(AddStatusStatus::deleted);
    } catch (const std::exception &error) {
        const QString text = logError(QString(), error);
        emitFailure(text);
    }
}

} // namespace master_data
