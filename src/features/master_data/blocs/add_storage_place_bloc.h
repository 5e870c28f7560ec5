/*
 * State, events and holder for editing a storage place. The state keeps the full group catalogue
 * apart from the chosen groups, so that "not loaded yet" and "nothing selected" stay
 * distinguishable. The usual order is ListDeviceGroups, which triggers SelectGroups itself,
 * followed by group and branch changes and then the save.
 */
#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include "branch_repository/models/branch.h"
#include "core/bloc/empty_event.h"
#include "core/bloc/optional_change.h"
#include "features/master_data/blocs/master_data_editor_bloc.h"
#include "storage_place_repository/models/storage_place.h"

class BranchRepository;
class DeviceRepository;
class StoragePlaceRepository;

namespace master_data {

enum class AddStoragePlaceStatus { initial, loading, loaded, saved, deleted, error };

struct AddStoragePlaceState {
    AddStoragePlaceStatus status = AddStoragePlaceStatus::initial;
    std::optional<StoragePlace> storagePlace{};
    // Not derived from storagePlace at construction; BranchChanged sets it, and a none in that
    // event clears it.
    std::optional<Branch> branch{};
    std::optional<QStringList> groups{}; // every device group of the catalogue; none until loaded
    // Group names in catalogue order after SelectGroups; groups toggled on later are appended at
    // the end.
    QStringList selectedGroups{};
    // Reset to false by a successful group load and by each selection or branch change.
    bool messageOverride = false;
    std::optional<QString> message{};

    bool operator==(const AddStoragePlaceState &) const = default;
};

struct ListDeviceGroups : EmptyEvent<ListDeviceGroups> {};
// Resets the selection to the groups of the place handed in, discarding toggles.
struct SelectGroups : EmptyEvent<SelectGroups> {};
// Toggles one group; whether it is added or removed depends on the current selection, so sending
// it twice restores the same set.
struct GroupsChanged {
    QString group;
    bool operator==(const GroupsChanged &) const = default;
};
struct BranchChanged {
    std::optional<Branch> branch;
    bool operator==(const BranchChanged &) const = default;
};
using AddStoragePlace = AddRecord<StoragePlace>;
using EditStoragePlace = EditRecord<StoragePlace>;
using DeleteStoragePlace = DeleteRecord<StoragePlace>;

// The storage place editor. A save waits for the device groups: before they arrived the selection is
// empty, and storing it would clear the place's allowed groups.
class AddStoragePlaceBloc : public MasterDataEditorBloc<AddStoragePlaceState, StoragePlace> {
    Q_OBJECT

public:
    AddStoragePlaceBloc(std::shared_ptr<BranchRepository> branches, std::shared_ptr<DeviceRepository> devices,
                        std::shared_ptr<StoragePlaceRepository> places, std::optional<StoragePlace> storagePlace,
                        QObject *parent = nullptr);

    const std::shared_ptr<BranchRepository> &branchRepository() const { return m_branches; }

    using MasterDataEditorBloc::add;
    void add(const ListDeviceGroups &event);
    void add(const SelectGroups &event);
    void add(const GroupsChanged &event);
    void add(const BranchChanged &event);

    static QString groupsMissingText();

private:
    QCoro::Task<void> onListGroups();
    // None lets the save proceed; a state is the failure to show in its place.
    std::optional<AddStoragePlaceState> refusedSave() const override;

    std::shared_ptr<BranchRepository> m_branches;
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<StoragePlaceRepository> m_places;
    // Kept from construction and not updated by later events, so SelectGroups always starts from
    // the place as it was handed in.
    std::optional<StoragePlace> m_handedIn;
};

} // namespace master_data
