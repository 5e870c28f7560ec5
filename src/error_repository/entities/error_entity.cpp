/*
 * Converts a repair error between JSON and its entity; number and name are required on reading,
 * the description may be missing.
 */
#include "error_repository/entities/error_entity.h"

#include "core/json/wire.h"

ErrorEntity ErrorEntity::fromJson(const nlohmann::ordered_json &json)
{
    // Fills the members in declaration order.
    return {wire::requireInt32(json, "error_index"), wire::requireString(json, "name"),
            wire::optionalString(json, "description")};
}

nlohmann::ordered_json ErrorEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    json["error_index"] = errorIndex;
    json["name"] = wire::toJson(name);
    json["description"] = wire::toJson(description.value_or(QString()));
    return json;
}
