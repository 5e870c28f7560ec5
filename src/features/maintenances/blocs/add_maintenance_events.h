#pragma once

#include <optional>

#include <QDateTime>
#include <QString>

#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"
#include "features/maintenances/blocs/add_maintenance_state.h"
#include "shop_repository/models/shop.h"

namespace maintenances {

struct LoadMaintenanceInfo {
    std::optional<Customer> customer;
    std::optional<Device> device;
    std::optional<QString> imei;
};

// The job and till editors have a ChangeData of their own; without a namespace the linker would let
// one editor run another's code for this type.
namespace maintenance_editor {
struct ChangeData {
    OptionalChange<Customer> customer{};
    OptionalChange<Device> device{};
    std::optional<QDateTime> lastMaintenance{};
    std::optional<QDateTime> nextMaintenance{};
    std::optional<bool> notifyCustomer{};
    std::optional<int> cycle{};
};
} // namespace maintenance_editor

struct ToggleMaintenanceJobHistory {};
struct LoadMaintenanceJobHistory {
    int offset = 0;
};
struct SendMaintenanceEmail {
    Shop shop;
};
struct GenerateMaintenanceLable {};
struct EditMaintenance {};
struct AddMaintenance {};
struct DeleteMaintenance {};

} // namespace maintenances
