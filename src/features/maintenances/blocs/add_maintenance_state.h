#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/bloc/optional_change.h"
#include "core/bloc/text_controller.h"
#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"
#include "job_repository/models/job.h"
#include "maintenance_repository/models/maintenance.h"

namespace maintenances {

enum class AddMaintenanceStatus { initial, loading, loaded, saved, sendEmail, error };

// The four inputs of the editor, kept by the holder so that its handlers can fill and read them. The
// same controllers travel through every state of one holder; the holder releases them when it closes.
struct MaintenanceInputs {
    std::shared_ptr<TextController> customer = std::make_shared<TextController>();
    std::shared_ptr<TextController> device = std::make_shared<TextController>();
    std::shared_ptr<TextController> serialNumber = std::make_shared<TextController>();
    std::shared_ptr<TextController> cycle = std::make_shared<TextController>();

    bool operator==(const MaintenanceInputs &) const = default;
};

struct AddMaintenanceState {
    AddMaintenanceStatus status = AddMaintenanceStatus::initial;
    std::optional<Maintenance> maintenance;
    std::optional<QString> maintenanceId;
    std::optional<Customer> customer;
    std::optional<Device> device;
    QDateTime lastMaintenance;
    QDateTime nextMaintenance;
    bool notifyCustomer = false;
    MaintenanceInputs inputs;
    bool showHistory = false;
    int documentCount = 0;
    int offset = 0;
    std::optional<QList<Job>> maintenanceJobHistory;
    bool messageOverride = false;
    std::optional<QString> message;

    bool operator==(const AddMaintenanceState &) const = default;

    // The first state of an editor for `maintenance` (none: a new contract) or the contract `id`.
    static AddMaintenanceState inital(const std::optional<Maintenance> &maintenance, const std::optional<QString> &id,
                                      const QDateTime &now);
};

} // namespace maintenances
