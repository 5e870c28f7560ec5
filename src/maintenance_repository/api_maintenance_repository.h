/*
 * Provides the MaintenanceRepository interface over the API client by filling in the shared record
 * template for Maintenance. The calls declared here are the ones with contract-specific types;
 * cancelSubscription is not among them and is left to the base class.
 */
#pragma once

#include <memory>

#include "api_repository/api_record_repository.h"
#include "maintenance_repository/maintenance_repository.h"

class ApiMaintenanceRepository : public ApiRecordRepository<MaintenanceRepository, Maintenance> {
public:
    explicit ApiMaintenanceRepository(std::shared_ptr<ExpressApiRepository> api);

    TopicStream *maintenance() override;

    QCoro::Task<std::pair<qint64, QList<Maintenance>>> queryMaintenances(QString search, int offset) override;
    QCoro::Task<Maintenance> getMaintenanceById(QString maintenanceId) override;
    QCoro::Task<Maintenance> createMaintenance(Maintenance maintenance) override;
    QCoro::Task<Maintenance> updateMaintenance(Maintenance loaded, Maintenance edited) override;
    QCoro::Task<void> deleteMaintenance(Maintenance maintenance) override;
};
