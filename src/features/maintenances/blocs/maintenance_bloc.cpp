#include "features/maintenances/blocs/maintenance_bloc.h"

#include <functional>

#include "core/bloc/state_with_status.h"
#include "core/utils/csv_cells.h"
#include "core/utils/file_helpers.h"
#include "maintenance_repository/maintenance_repository.h"

namespace maintenances {

MaintenanceBloc::MaintenanceBloc(std::shared_ptr<MaintenanceRepository> repository, CsvWriter writer, QObject *parent)
    : PagedListBloc<MaintenanceState>(QStringLiteral("MaintenanceBloc"), MaintenanceState{}, parent)
    , m_repository(std::move(repository))
    , m_writer(writer ? std::move(writer) : CsvWriter([](QList<QVariantList> rows) {
        return saveCsvFile(QStringLiteral("Wartungen"), std::move(rows), nullptr);
    }))
{
}

void MaintenanceBloc::onClose()
{
    stopTopic(m_repository);
}

void MaintenanceBloc::add(const MaintenanceSubscribe &)
{
    if (followsTopic())
        return;
    reloadOnTopic(m_repository->maintenance(), [this] {
        return onLoad(LoadMaintenance{state().offset, state().query});
    });
}

void MaintenanceBloc::add(const LoadMaintenance &event)
{
    run(onLoad(event), QStringLiteral("LoadMaintenance"));
}

QCoro::Task<void> MaintenanceBloc::onLoad(LoadMaintenance event)
{
    const std::function fetch = [repository = m_repository](QString search, int offset) {
        return repository->queryMaintenances(std::move(search), offset);
    };
    const QString failureSentence = QStringLiteral("Fehler beim Laden der Wartungen ");
    co_await loadPage(event.offset, event.query, fetch, failureSentence, KeptListQuery::asked);
}

void MaintenanceBloc::add(const ExportCsvMaintenance &)
{
    run(onExport(), QStringLiteral("ExportCsvMaintenance"));
}

QCoro::Task<void> MaintenanceBloc::onExport()
{
    const auto write = [this]() -> QCoro::Task<MaintenanceState> {
        const std::function fetchPage = [repository = m_repository](int offset) {
            return repository->queryMaintenances(QString(), offset);
        };
        const QList<Maintenance> all = co_await fetchEveryPage<Maintenance>(fetchPage);
        co_await guard(m_writer(csvRows(all)));
        co_return stateWithStatus(state(), MaintenanceStatus::csvSuccess);
    };
    return exportCsv(write, QStringLiteral("Fehler beim Exportieren der Wartungen "));
}

QList<QVariantList> MaintenanceBloc::csvRows(const QList<Maintenance> &maintenances)
{
    QList<QVariantList> rows;
    rows.append({QStringLiteral("Name"), QStringLiteral("Gerät"), QStringLiteral("Nächste Wartung"),
                 QStringLiteral("Zyklus"), QStringLiteral("Seriennummer"), QStringLiteral("Erste Wartung"),
                 QStringLiteral("Letzte Wartung"), QStringLiteral("Automatische Benachrichtigung"),
                 QStringLiteral("Wartungs-ID")});
    for (const Maintenance &maintenance : maintenances) {
        rows.append({csvTextCell(maintenance.customer ? maintenance.customer->toString() : QString()),
                     csvTextCell(maintenance.device ? maintenance.device->toString() : QString()),
                     csvDateCell(maintenance.nextMaintenance()), maintenance.repeatTime,
                     csvTextCell(maintenance.serialNumber), csvDateCell(maintenance.firstMaintenance),
                     csvDateCell(maintenance.lastMaintenance),
                     maintenance.automaticNotification ? QStringLiteral("ja") : QStringLiteral("nein"),
                     csvTextCell(maintenance.maintenanceId)});
    }
    return rows;
}

qint64 MaintenanceBloc::daysUntilDue(const Maintenance &maintenance, const QDateTime &now)
{
    // Whole calendar days in local time, truncated toward zero like the job list counts them, so that
    // the week of a clock change colours a contract as the calendar shows its date.
    const QDateTime due = maintenance.nextMaintenance().toLocalTime();
    const QDateTime current = now.toLocalTime();
    qint64 days = current.date().daysTo(due.date());
    if (days > 0 && due.time() < current.time())
        --days;
    else if (days < 0 && due.time() > current.time())
        ++days;
    return days;
}

} // namespace maintenances
