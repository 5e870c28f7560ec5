/*
 * Seeds the editor state from an optional status and merges partial changes into it. Storing is
 * left to the base class, which receives the repository's create, update and delete calls. One
 * event type serves all the inputs: it names the values that change, and the rest of the state is
 * carried over.
 */
#include "features/master_data/blocs/add_status_bloc.h"

#include "core/bloc/replace_if_given.h"
#include "status_repository/status_repository.h"

namespace master_data {

// Static, because it runs while the base class is still being constructed and no member of this
// object exists yet.
AddStatusState AddStatusBloc::initialState(const std::optional<Status> &status)
{
    AddStatusState state;
    state.statusElement = status;
    // Without a status the defaults of AddStatusState stand, so a new status starts as internal
    // and external, with no notification, no storage clearing and no colour.
    if (!status)
        return state;
    state.type = status->type;
    state.automaticNotification = status->automaticNotification;
    state.internal = status->internal;
    state.external = status->external;
    state.clearStorage = status->clearStorage;
    // Both references may be unset, so each is checked before it is dereferenced.
    if (status->nextStatus)
        state.nextStatusElement = *status->nextStatus;
    if (status->appointmentStatus)
        state.appointmentStatusElement = *status->appointmentStatus;
    state.color = status->color;
    return state;
}

AddStatusBloc::AddStatusBloc(std::shared_ptr<StatusRepository> repository, std::optional<Status> status,
                             QObject *parent)
    : MasterDataEditorBloc(QStringLiteral("AddStatusBloc"), QStringLiteral("Status"), initialState(status),
                           &AddStatusState::statusElement, {},
                           {.create = callOf(repository, &StatusRepository::createStatus),
                            .update = callOf(repository, &StatusRepository::updateStatus),
                            .remove = callOf(repository, &StatusRepository::deleteStatus)},
                           parent)
    , m_repository(std::move(repository))
{
}

void AddStatusBloc::add(const ChangeValue &event)
{
    AddStatusState next = state();
    // A change made after a failure or a save moves the editor back to loaded.
    next.status = AddStatusStatus::loaded;
    replaceIfGiven(next.automaticNotification, event.automaticNotification);
    replaceIfGiven(next.type, event.type);
    replaceIfGiven(next.color, event.color);
    replaceIfGiven(next.internal, event.internal);
    replaceIfGiven(next.external, event.external);
    replaceIfGiven(next.clearStorage, event.clearStorage);
    // The change is applied to the current reference, because the event may keep, replace or clear
    // it; for the plain values above, an absent value just keeps the old one.
    next.nextStatusElement = event.nextStatusElement.applyTo(next.nextStatusElement);
    next.appointmentStatusElement = event.appointmentStatusElement.applyTo(next.appointmentStatusElement);
    emitState(next);
}

} // namespace master_data
