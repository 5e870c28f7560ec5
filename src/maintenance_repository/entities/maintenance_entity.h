#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QDateTime>
#include <QString>

#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"

// The wire form of a maintenance contract; nested as the contract of a job.
struct MaintenanceEntity {
    std::optional<Customer> customer;
    std::optional<Device> device;
    QString serialNumber;
    QDateTime firstMaintenance;
    QDateTime lastMaintenance;
    int repeatTime = 0;
    bool automaticNotification = false;
    QString maintenanceId;

    bool operator==(const MaintenanceEntity &) const = default;

    // "repeat_interval" may be a real number; it is truncated to whole days.
    static MaintenanceEntity fromJson(const nlohmann::ordered_json &json);
    nlohmann::ordered_json toJson() const;
};
