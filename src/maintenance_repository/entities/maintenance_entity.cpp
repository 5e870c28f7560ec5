#include "maintenance_repository/entities/maintenance_entity.h"

#include "api_repository/entity_writer.h"
#include "core/json/wire_as_held.h"
#include "customer_repository/entities/customer_entity.h"
#include "device_repository/entities/device_entity.h"

namespace {

bool present(const wire::Json &json, const char *key)
{
    const auto it = json.find(key);
    return it != json.end() && !it->is_null();
}

} // namespace

MaintenanceEntity MaintenanceEntity::fromJson(const nlohmann::ordered_json &json)
{
    MaintenanceEntity entity;
    if (present(json, "customer"))
        entity.customer = Customer::fromEntity(CustomerEntity::fromJson(wire::requireObject(json, "customer")));
    if (present(json, "device"))
        entity.device = Device::fromEntity(DeviceEntity::fromJson(wire::requireObject(json, "device")));
    entity.serialNumber = wire::stringOr(json, "serial_number");
    entity.firstMaintenance = wire::requireDateTimeAsSent(json, "first_maintenance");
    entity.lastMaintenance = wire::requireDateTimeAsSent(json, "last_maintenance");
    entity.repeatTime = wire::requireTruncatedInt32(json, "repeat_interval");
    entity.automaticNotification = wire::boolOr(json, "automatic_notification", false);
    entity.maintenanceId = wire::requireString(json, "maintenance_id");
    return entity;
}

nlohmann::ordered_json MaintenanceEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    wire::putUnlessEmpty(json, "maintenance_id", maintenanceId);
    json["customer"] = writeThroughEntityOrNull(customer);
    json["device"] = writeThroughEntityOrNull(device);
    json["serial_number"] = wire::toJson(serialNumber.trimmed());
    json["first_maintenance"] = wire::toJson(wire::formatDateTimeAsHeld(firstMaintenance));
    json["repeat_interval"] = repeatTime;
    json["last_maintenance"] = wire::toJson(wire::formatDateTimeAsHeld(lastMaintenance));
    json["automatic_notification"] = automaticNotification;
    return json;
}
