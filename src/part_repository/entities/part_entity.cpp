#include "part_repository/entities/part_entity.h"

#include "api_repository/entity_reader.h"
#include "api_repository/entity_writer.h"
#include "core/json/wire_lists.h"
#include "device_repository/entities/device_entity.h"
#include "shop_repository/entities/shop_sub_records_json.h"

namespace {

PartAvailabilityStatus readStatus(const wire::Json &json)
{
    const qint64 index = wire::requireInt(json, "part_status");
    if (index < 0 || index > 2)
        throw wire::ReadError("key \"part_status\": no status " + std::to_string(index));
    return PartAvailabilityStatus(index);
}

} // namespace

PartEntity PartEntity::fromJson(const nlohmann::ordered_json &json)
{
    PartEntity entity;
    entity.devices = wire::listOr<Device>(json, "devices", &readThroughEntity<Device, DeviceEntity>);
    entity.partNumber = wire::requireString(json, "part_number");
    entity.name = wire::requireString(json, "name");
    entity.description = wire::stringOr(json, "description");
    entity.favorite = wire::requireBool(json, "is_favorite");
    entity.storage = wire::stringOr(json, "storage");
    entity.quality = wire::requireString(json, "quality");
    entity.priceBruttoB2C = wire::requireDouble(json, "price_b2c_gross");
    entity.priceNettoB2B = wire::requireDouble(json, "price_b2b_net");
    entity.tax = wire::optionalObject<Tax>(json, "tax", [](const wire::Json &tax) { return taxFromJson(tax); });
    entity.warnAt = wire::int32Or(json, "warn_at", 3);
    entity.service = wire::requireBool(json, "service");
    entity.useFractions = wire::requireBool(json, "use_fractions");
    entity.useSerial = wire::requireBool(json, "use_serial");
    entity.availableCount = wire::requireInt32(json, "available_count");
    entity.partStatus = readStatus(json);
    entity.color = wire::optionalString(json, "color");
    entity.hidden = wire::requireBool(json, "hide_empty");
    entity.sku = wire::optionalString(json, "sku");
    return entity;
}

nlohmann::ordered_json PartEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    wire::Json deviceList = wire::listToJson(devices, &writeThroughEntity<Device>);
    json["devices"] = std::move(deviceList);
    json["part_number"] = wire::toJson(partNumber);
    json["name"] = wire::toJson(name);
    json["description"] = wire::toJson(description);
    json["is_favorite"] = favorite;
    json["storage"] = wire::toJson(storage);
    json["quality"] = wire::toJson(quality);
    json["price_b2c_gross"] = priceBruttoB2C;
    json["price_b2b_net"] = priceNettoB2B;
    json["tax"] = tax ? taxToJson(*tax) : wire::Json(nullptr);
    json["warn_at"] = warnAt;
    json["service"] = service;
    json["use_fractions"] = useFractions;
    json["use_serial"] = useSerial;
    json["color"] = wire::toJson(color);
    json["hide_empty"] = hidden;
    json["sku"] = wire::toJson(sku);
    return json;
}
