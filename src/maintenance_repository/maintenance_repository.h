#pragma once

#include <utility>

#include <QCoro/QCoroTask>
#include <QList>

#include "core/topics/topic_stream.h"
#include "maintenance_repository/models/maintenance.h"

// The maintenance contracts. Failures are thrown: the client's ApiError classes pass unchanged, an
// unreadable answer raises RecordParseError "Failed to parse maintenance data: ...".
class MaintenanceRepository {
public:
    virtual ~MaintenanceRepository() = default;

    // Live "maintenances" topic; connects on first read. Messages carry a Maintenance.
    virtual TopicStream *maintenance() = 0;
    virtual QCoro::Task<void> cancelSubscription() = 0;

    virtual QCoro::Task<std::pair<qint64, QList<Maintenance>>> queryMaintenances(QString search, int offset) = 0;
    virtual QCoro::Task<Maintenance> getMaintenanceById(QString maintenanceId) = 0;
    virtual QCoro::Task<Maintenance> createMaintenance(Maintenance maintenance) = 0;
    // Sent to the loaded contract's id.
    virtual QCoro::Task<Maintenance> updateMaintenance(Maintenance loaded, Maintenance edited) = 0;
    virtual QCoro::Task<void> deleteMaintenance(Maintenance maintenance) = 0;
};
