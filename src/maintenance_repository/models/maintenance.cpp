/*
 * Computes a contract's due date, copies it and renders it as text.
 */
#include "maintenance_repository/models/maintenance.h"

#include "core/json/wire_as_held.h"

QDateTime Maintenance::nextMaintenance() const
{
    if (lastMaintenance.timeSpec() == Qt::LocalTime)
        return lastMaintenance.addDays(repeatTime);
    // With one day and clocks going forward overnight, 09:00 UTC (10:00 in Berlin) becomes 10:00
    // summer time the next day, returned as 08:00 UTC.
    return lastMaintenance.toLocalTime().addDays(repeatTime).toTimeSpec(lastMaintenance.timeSpec());
}

Maintenance Maintenance::copyWith(std::optional<std::optional<Device>> device) const
{
    Maintenance copy = *this;
    if (device)
        copy.device = *device;
    return copy;
}

QString Maintenance::toString() const
{
    return wire::formatDateTimeAsHeld(firstMaintenance) + u' ' + serialNumber;
}
