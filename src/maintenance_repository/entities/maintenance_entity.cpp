/*
 * Translates a maintenance contract between its JSON form and MaintenanceData. Reading and writing
 * share one table of fields, so a key changed there changes in both directions, and customer and
 * device are handled by their own entities.
 */
#include "maintenance_repository/entities/maintenance_entity.h"

#include "core/json/wire_fields.h"
#include "customer_repository/entities/customer_entity.h"
#include "device_repository/entities/device_entity.h"

namespace {

// The serial number is sent without surrounding blanks.
struct TrimmedText : wire::detail::FieldKind<QString> {
    // Replaces the writing half alone: " A12 " is sent as "A12", while the held value stays as
    // typed.
    static wire::Json write(const QString &value) { return wire::toStd(value.trimmed()); }
};

using wire::field;
using wire::WhenAbsent;

// The id is written just when it is set, so a new contract goes out without one. With keepDefault
// a missing serial number stays empty and a missing notification flag stays false.
constexpr auto maintenanceFields =
    std::make_tuple(field("maintenance_id", &MaintenanceData::maintenanceId, wire::Written::whenSet),
                    field<wire::Nested<Customer, CustomerEntity>>("customer", &MaintenanceData::customer),
                    field<wire::Nested<Device, DeviceEntity>>("device", &MaintenanceData::device),
                    field<TrimmedText>("serial_number", &MaintenanceData::serialNumber, WhenAbsent::keepDefault),
                    field<wire::TimeAsSent>("first_maintenance", &MaintenanceData::firstMaintenance),
                    field<wire::TruncatedInt>("repeat_interval", &MaintenanceData::repeatTime),
                    field<wire::TimeAsSent>("last_maintenance", &MaintenanceData::lastMaintenance),
                    field("automatic_notification", &MaintenanceData::automaticNotification, WhenAbsent::keepDefault));

} // namespace

MaintenanceEntity MaintenanceEntity::fromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<MaintenanceEntity>(json, maintenanceFields);
}

nlohmann::ordered_json MaintenanceEntity::toJson() const
{
    return wire::writeRecord(*this, maintenanceFields);
}
