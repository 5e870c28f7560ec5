/*
 * Reads and writes a manufacturer as JSON; name and id are required on reading, the logo is not.
 */
#include "device_repository/models/manufacturer.h"

#include "core/json/wire.h"

Manufacturer Manufacturer::fromJson(const nlohmann::ordered_json &json)
{
    // The values fill the struct in declaration order, so reordering its members would mix up the
    // texts.
    return {wire::requireString(json, "name"), wire::optionalString(json, "image_url"),
            wire::requireString(json, "manufacturer_id")};
}

nlohmann::ordered_json Manufacturer::toJson() const
{
    wire::Json json = wire::Json::object();
    json["name"] = wire::toJson(name);
    json["image_url"] = imageUrl && !imageUrl->isEmpty() ? wire::toJson(*imageUrl) : wire::Json(nullptr);
    // Without an id the backend creates the manufacturer.
    wire::putUnlessEmpty(json, "manufacturer_id", manufacturerId);
    return json;
}
