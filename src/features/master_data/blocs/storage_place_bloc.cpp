#include "features/master_data/blocs/storage_place_bloc.h"

#include "branch_repository/all_branches.h"
#include "branch_repository/branch_repository.h"
#include "core/bloc/state_with_status.h"
#include "core/topics/topic_stream.h"
#include "storage_place_repository/storage_place_repository.h"

namespace master_data {

namespace {

QCoro::Task<void> cancelStoragePlaceTopic(std::shared_ptr<StoragePlaceRepository> places)
{
    co_await places->cancelSubscription();
}

} // namespace

StoragePlaceBloc::StoragePlaceBloc(std::shared_ptr<BranchRepository> branches,
                                   std::shared_ptr<DeviceRepository> devices,
                                   std::shared_ptr<StoragePlaceRepository> places, QObject *parent)
    : Bloc<StoragePlaceState>(QStringLiteral("StoragePlaceBloc"), StoragePlaceState{}, parent)
    , m_branches(std::move(branches))
    , m_devices(std::move(devices))
    , m_places(std::move(places))
{
}

StoragePlaceBloc::~StoragePlaceBloc()
{
    disconnect(m_listener);
}

void StoragePlaceBloc::add(const LoadBranches &)
{
    run(onLoadBranches(), QStringLiteral("LoadBranches"));
}

void StoragePlaceBloc::add(const LoadStoragePlace &event)
{
    run(onLoad(event), QStringLiteral("LoadStoragePlace"));
}

void StoragePlaceBloc::add(const StoragePlaceSubscribe &)
{
    if (m_listener)
        return;
    m_listener = connect(m_places->storagePlace(), &TopicStream::message, this, [this](const TopicMessage &) {
        if (!isClosed())
            add(LoadStoragePlace{.offset = state().offset, .query = state().query});
    });
}

void StoragePlaceBloc::add(const ExportCsvStoragePlace &)
{
    run(onExport(), QStringLiteral("ExportCsvStoragePlace"));
}

void StoragePlaceBloc::onClose()
{
    disconnect(m_listener);
    run(cancelStoragePlaceTopic(m_places), QStringLiteral("cancelSubscription"));
}

QCoro::Task<void> StoragePlaceBloc::onLoadBranches()
{
    emitState(stateWithStatus(state(), StoragePlaceStatus::loading));
    try {
        const QList<Branch> branches = co_await guard(allBranches(*m_branches));
        StoragePlaceState loaded = state();
        loaded.status = StoragePlaceStatus::loaded;
        loaded.branches = branches;
        emitState(loaded);
    } catch (const std::exception &error) {
        logError(QString(), error);
        emitState(stateWithStatus(state(), StoragePlaceStatus::error,
                                  QStringLiteral("Filialen konnten nicht geladen werden")));
    }
}

QCoro::Task<void> StoragePlaceBloc::onLoad(LoadStoragePlace event)
{
    const StoragePlaceState before = state();
    const QString search = event.query.value_or(before.query.value_or(QString()));
    StoragePlaceState loading = before;
    loading.status = StoragePlaceStatus::loading;
    loading.query = search;
    if (event.showAllBranches)
        loading.showAllBranches = *event.showAllBranches;
    emitState(loading);

    const int offset = clampListOffset(event.offset, before.totalDocumentCount);
    const quint64 ticket = m_latest.start();
    try {
        StoragePlaceQuery query;
        query.offset = offset;
        const auto [total, places] = co_await guard(m_places->queryStoragePlaces(search, query));
        if (!m_latest.isLatest(ticket))
            co_return;
        StoragePlaceState loaded = state();
        loaded.status = StoragePlaceStatus::loaded;
        loaded.data = places;
        loaded.totalDocumentCount = int(total);
        loaded.offset = offset;
        emitState(loaded);
    } catch (const std::exception &error) {
        if (!m_latest.isLatest(ticket))
            co_return;
        const QString text = logError(QString(), error);
        StoragePlaceState failed = state();
        failed.status = StoragePlaceStatus::error;
        failed.message = text;
        failed.offset = offset;
        emitState(failed);
    }
}

QCoro::Task<void> StoragePlaceBloc::onExport()
{
    const auto download = [this]() -> QCoro::Task<StoragePlaceState> {
        co_await guard(m_places->downloadCsv());
        co_return stateWithStatus(state(), StoragePlaceStatus::csvSuccess);
    };
    return exportCsv(download, QStringLiteral("Fehler beim Exportieren der Lagerfächer "));
}

} // namespace master_data
