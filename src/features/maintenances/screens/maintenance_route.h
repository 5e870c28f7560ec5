#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QString>

#include "customer_repository/models/customer.h"
#include "device_repository/models/device.h"
#include "maintenance_repository/models/maintenance.h"

class DialogService;
class ExpressApiRepository;
class PdfPrinter;
class QWidget;
namespace store {
class StoreBloc;
}

namespace maintenances {

// What the maintenance editor is opened with: the shared client and the session's services, and the
// contract (or its id, or the job's customer, device and serial number for a new one).
struct MaintenanceRouteRequest {
    std::shared_ptr<ExpressApiRepository> api{};
    std::shared_ptr<DialogService> dialogs{};
    store::StoreBloc *store = nullptr;
    // The contract's label goes to the print dialog.
    std::shared_ptr<PdfPrinter> printer{};
    std::optional<Maintenance> maintenance{};
    std::optional<QString> maintenanceId{};
    std::optional<Customer> customer{};
    std::optional<Device> device{};
    std::optional<QString> imei{};
};

// Builds the editor page with a new holder over new repositories and its first load sent. The page
// pops itself after a confirmed delete.
QWidget *buildMaintenanceEditor(MaintenanceRouteRequest request);

// Pushes the editor above `from`'s pages and completes when it was left.
QCoro::Task<void> routeToMaintenance(QWidget *from, MaintenanceRouteRequest request);

} // namespace maintenances
