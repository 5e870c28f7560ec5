/*
 * Edits one storage place together with the device groups allowed in it. Loading the groups puts
 * the catalogue into the state and then derives the selection from the place handed in; later
 * events toggle single groups or set the branch. Until the catalogue has arrived, refusedSave
 * answers with a failure state in place of a go-ahead.
 */
#include "features/master_data/blocs/add_storage_place_bloc.h"

#include "device_repository/device_repository.h"
#include "storage_place_repository/storage_place_repository.h"

namespace master_data {

// The base copies storagePlace into the state and gets places for its calls before the member
// initialisers move both away. Only the storagePlace field is filled; branch and groups stay none
// until their events arrive.
AddStoragePlaceBloc::AddStoragePlaceBloc(std::shared_ptr<BranchRepository> branches,
                                         std::shared_ptr<DeviceRepository> devices,
                                         std::shared_ptr<StoragePlaceRepository> places,
                                         std::optional<StoragePlace> storagePlace, QObject *parent)
    : MasterDataEditorBloc(
          QStringLiteral("AddStoragePlaceBloc"), QStringLiteral("StoragePlace"),
          AddStoragePlaceState{.storagePlace = storagePlace}, &AddStoragePlaceState::storagePlace,
          {.remove = {.shown = QStringLiteral("Beim Löschen des Lagerfachs ist ein Fehler aufgetreten")}},
          {.create = callOf(places, &StoragePlaceRepository::createStoragePlace),
           .update = callOf(places, &StoragePlaceRepository::updateStoragePlace),
           .remove = callOf(places, &StoragePlaceRepository::deleteStoragePlace)},
          parent)
    , m_branches(std::move(branches))
    , m_devices(std::move(devices))
    , m_places(std::move(places))
    , m_handedIn(std::move(storagePlace))
{
}

QString AddStoragePlaceBloc::groupsMissingText()
{
    return QStringLiteral("Die Gerätegruppen sind noch nicht geladen. Das Lagerfach kann erst danach gespeichert "
                          "werden.");
}

void AddStoragePlaceBloc::add(const ListDeviceGroups &)
{
    run(onListGroups(), QStringLiteral("ListDeviceGroups"));
}

void AddStoragePlaceBloc::add(const SelectGroups &)
{
    AddStoragePlaceState next = state();
    next.status = AddStoragePlaceStatus::loaded;
    next.messageOverride = false;
    // The selection is rebuilt from nothing, so toggles made before this event are dropped. It
    // follows the catalogue's order: with groups A, B, C and allowed groups C, A the result is A,
    // C. Without a catalogue or a place handed in, it stays empty.
    next.selectedGroups.clear();
    if (m_handedIn) {
        for (const QString &group : next.groups.value_or(QStringList{})) {
            if (m_handedIn->allowedCategories.contains(group))
                next.selectedGroups << group;
        }
    }
    emitState(next);
}

void AddStoragePlaceBloc::add(const GroupsChanged &event)
{
    AddStoragePlaceState next = state();
    next.status = AddStoragePlaceStatus::loaded;
    next.messageOverride = false;
    // The same event selects and deselects: with A, B selected, sending B leaves A, and sending B
    // again appends it at the end.
    if (next.selectedGroups.contains(event.group))
        next.selectedGroups.removeAll(event.group);
    else
        next.selectedGroups << event.group;
    emitState(next);
}

void AddStoragePlaceBloc::add(const BranchChanged &event)
{
    AddStoragePlaceState next = state();
    next.status = AddStoragePlaceStatus::loaded;
    next.messageOverride = false;
    next.branch = event.branch;
    emitState(next);
}

QCoro::Task<void> AddStoragePlaceBloc::onListGroups()
{
    emitStatus(AddStoragePlaceStatus::loading);
    try {
        const QStringList groups = co_await guard(m_devices->listDeviceGroups(std::nullopt));
        // The state is read again after the wait, so a branch chosen while the groups were loading
        // is kept.
        AddStoragePlaceState loaded = state();
        loaded.status = AddStoragePlaceStatus::loaded;
        loaded.messageOverride = false;
        loaded.groups = groups;
        emitState(loaded);
        // Must follow emitState, because SelectGroups reads the groups from the current state.
        add(SelectGroups{});
    } catch (const std::exception &error) {
        const QString text = logError(QString(), error);
        emitFailure(text);
    }
}

std::optional<AddStoragePlaceState> AddStoragePlaceBloc::refusedSave() const
{
    // Tests whether a list is present, not whether it has entries: a catalogue that loaded empty
    // still lets the save go ahead.
    if (state().groups)
        return std::nullopt;
    return failureState(groupsMissingText(), true);
}

} // namespace master_data
