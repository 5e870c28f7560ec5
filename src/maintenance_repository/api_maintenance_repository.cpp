/*
 * Serves maintenance contracts by handing the work to ApiRecordRepository, which the constructor
 * sets up with the path, the names, the opening text of parse errors and the reader for contracts.
 * The methods add the contract's own part, chiefly the path built from its id, and return the base
 * class's task directly.
 */
#include "maintenance_repository/api_maintenance_repository.h"

#include "api_repository/entity_reader.h"
#include "maintenance_repository/entities/maintenance_entity.h"

namespace {

constexpr auto readMaintenance = &readThroughEntity<Maintenance, MaintenanceEntity>;

} // namespace

ApiMaintenanceRepository::ApiMaintenanceRepository(std::shared_ptr<ExpressApiRepository> api)
    : ApiRecordRepository(std::move(api), {QStringLiteral("/maintenances"), QStringLiteral("maintenances"),
                                           QStringLiteral("maintenance"),
                                           QStringLiteral("Failed to parse maintenance data: "), readMaintenance})
{
}

TopicStream *ApiMaintenanceRepository::maintenance()
{
    return recordStream();
}

QCoro::Task<std::pair<qint64, QList<Maintenance>>> ApiMaintenanceRepository::queryMaintenances(QString search,
                                                                                               int offset)
{
    return searchRecords(search, offset);
}

QCoro::Task<Maintenance> ApiMaintenanceRepository::getMaintenanceById(QString maintenanceId)
{
    return fetchRecord(recordPath(maintenanceId));
}

QCoro::Task<Maintenance> ApiMaintenanceRepository::createMaintenance(Maintenance maintenance)
{
    return createRecord(std::move(maintenance));
}

// The address comes from the loaded contract and the content from the edited one, so a changed id
// in the edited contract does not redirect the request.
QCoro::Task<Maintenance> ApiMaintenanceRepository::updateMaintenance(Maintenance loaded, Maintenance edited)
{
    return updateRecord(recordPath(loaded.maintenanceId), std::move(edited));
}

QCoro::Task<void> ApiMaintenanceRepository::deleteMaintenance(Maintenance maintenance)
{
    return deleteRecord(recordPath(maintenance.maintenanceId));
}
