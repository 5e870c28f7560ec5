#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QMetaObject>
#include <QString>

#include "branch_repository/models/branch.h"
#include "core/bloc/bloc_base.h"
#include "core/bloc/empty_event.h"
#include "core/bloc/paged_list.h"
#include "features/master_data/blocs/catalog_list_bloc.h"
#include "storage_place_repository/models/storage_place.h"

class BranchRepository;
class DeviceRepository;
class StoragePlaceRepository;

namespace master_data {

using StoragePlaceStatus = CatalogListStatus;

// The storage places page: unlike the other master-data lists it keeps the page on screen while a
// page loads and after a failed load, and it holds the shop's branches for the branch column.
struct StoragePlaceState {
    StoragePlaceStatus status = StoragePlaceStatus::loading;
    std::optional<QList<StoragePlace>> data{};
    int totalDocumentCount = 0;
    int offset = 0;
    std::optional<QString> query{};
    bool showAllBranches = false;
    std::optional<QList<Branch>> branches{};
    std::optional<QString> message{};

    bool operator==(const StoragePlaceState &) const = default;
};

struct LoadBranches : EmptyEvent<LoadBranches> {};
struct LoadStoragePlace {
    std::optional<int> offset{};
    std::optional<QString> query{};
    std::optional<bool> showAllBranches{};
    bool operator==(const LoadStoragePlace &) const = default;
};
struct StoragePlaceSubscribe : EmptyEvent<StoragePlaceSubscribe> {};
struct ExportCsvStoragePlace : EmptyEvent<ExportCsvStoragePlace> {};

class StoragePlaceBloc : public Bloc<StoragePlaceState> {
    Q_OBJECT

public:
    StoragePlaceBloc(std::shared_ptr<BranchRepository> branches, std::shared_ptr<DeviceRepository> devices,
                     std::shared_ptr<StoragePlaceRepository> places, QObject *parent = nullptr);
    ~StoragePlaceBloc() override;

    const std::shared_ptr<BranchRepository> &branchRepository() const { return m_branches; }
    const std::shared_ptr<DeviceRepository> &deviceRepository() const { return m_devices; }
    const std::shared_ptr<StoragePlaceRepository> &storagePlaceRepository() const { return m_places; }

    void add(const LoadBranches &event);
    void add(const LoadStoragePlace &event);
    void add(const StoragePlaceSubscribe &event);
    void add(const ExportCsvStoragePlace &event);

protected:
    void onClose() override;

private:
    QCoro::Task<void> onLoadBranches();
    QCoro::Task<void> onLoad(LoadStoragePlace event);
    QCoro::Task<void> onExport();

    std::shared_ptr<BranchRepository> m_branches;
    std::shared_ptr<DeviceRepository> m_devices;
    std::shared_ptr<StoragePlaceRepository> m_places;
    LatestRequest m_latest;
    QMetaObject::Connection m_listener;
};

} // namespace master_data
