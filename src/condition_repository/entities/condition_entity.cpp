#include "condition_repository/entities/condition_entity.h"

#include "core/json/wire.h"

ConditionEntity ConditionEntity::fromJson(const nlohmann::ordered_json &json)
{
    return {wire::requireInt32(json, "condition_index"), wire::requireString(json, "name")};
}

nlohmann::ordered_json ConditionEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    json["condition_index"] = conditionIndex;
    json["name"] = wire::toJson(name);
    return json;
}
