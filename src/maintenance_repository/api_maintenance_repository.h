#pragma once

#include <memory>

#include "maintenance_repository/maintenance_repository.h"

class ExpressApiRepository;
class WebSocketTopicSubscription;

class ApiMaintenanceRepository : public MaintenanceRepository {
public:
    explicit ApiMaintenanceRepository(std::shared_ptr<ExpressApiRepository> api);
    ~ApiMaintenanceRepository() override;

    TopicStream *maintenance() override;
    QCoro::Task<void> cancelSubscription() override;

    QCoro::Task<std::pair<qint64, QList<Maintenance>>> queryMaintenances(QString search, int offset) override;
    QCoro::Task<Maintenance> getMaintenanceById(QString maintenanceId) override;
    QCoro::Task<Maintenance> createMaintenance(Maintenance maintenance) override;
    QCoro::Task<Maintenance> updateMaintenance(Maintenance loaded, Maintenance edited) override;
    QCoro::Task<void> deleteMaintenance(Maintenance maintenance) override;

private:
    std::shared_ptr<ExpressApiRepository> m_api;
    std::unique_ptr<WebSocketTopicSubscription> m_subscription;
};
