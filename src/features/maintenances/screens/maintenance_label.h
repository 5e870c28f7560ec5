#pragma once

#include <QByteArray>
#include <QString>

#include "maintenance_repository/models/maintenance.h"

namespace maintenances {

// The label of a maintenance contract, 62 x 29 mm landscape like the job labels: the shop, the
// contract's number, the customer's name, the device, its serial number and the next maintenance date.
QByteArray drawMaintenanceLabel(const Maintenance &contract, const QString &shopName);

} // namespace maintenances
