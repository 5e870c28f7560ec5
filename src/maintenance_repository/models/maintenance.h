#pragma once

#include <optional>

#include <QDateTime>
#include <QMetaType>
#include <QString>

#include "core/utils/data_backed.h"
#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"

class MaintenanceEntity;

struct MaintenanceData {
    std::optional<Customer> customer;
    std::optional<Device> device;
    QString serialNumber;
    QDateTime firstMaintenance;
    QDateTime lastMaintenance;
    int repeatTime = 0; // days
    bool automaticNotification = false;
    QString maintenanceId; // empty until the backend stored it

    bool operator==(const MaintenanceData &) const = default;
};

// A contract to service a customer's device every `repeatTime` days. Both dates are held as the
// backend sent them: UTC when the text had a zone, local time when it had none.
class Maintenance : public EntityBacked<Maintenance, MaintenanceData, MaintenanceEntity> {
public:
    using EntityBacked::EntityBacked;

    bool operator==(const Maintenance &) const = default;

    // `repeatTime` calendar days after the last maintenance, at the same local clock time, so a change
    // to or from summer time never moves the due date to another day.
    QDateTime nextMaintenance() const;
    // Replaces the device when an argument is given, clearing it with std::nullopt inside.
    Maintenance copyWith(std::optional<std::optional<Device>> device = {}) const;
    // The first maintenance as ISO-8601 text, a blank and the serial number.
    QString toString() const;
};
Q_DECLARE_METATYPE(Maintenance)
