#pragma once

#include <optional>

#include <QList>

#include "cash_register_repository/models/receipt_position.h"
#include "device_repository/models/device.h"
#include "job_repository/models/job.h"

namespace jobs {

// The lines a repair job hands to the till: one "Reparatur des Fehlers: " line per error at the
// device's B2C price for it (0 without one; the enabled flag is not consulted), then, when the job has
// a down payment, an "Anzahlung" line at its negated sum referring to the down payment's receipt.
QList<ReceiptPosition> jobTillPositions(const Job &savedJob, const QList<Error> &errors,
                                        const std::optional<Device> &device);

// The single line the till dialog sells for a down payment.
ReceiptPosition downPaymentTillPosition(const QString &jobNumber, double amount);

} // namespace jobs
