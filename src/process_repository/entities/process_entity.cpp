#include "process_repository/entities/process_entity.h"

#include "core/json/wire.h"

ProcessEntity ProcessEntity::fromJson(const nlohmann::ordered_json &json)
{
    return {wire::requireInt32(json, "process_index"), wire::requireString(json, "name"),
            wire::requireBool(json, "main"), wire::requireBool(json, "important")};
}

nlohmann::ordered_json ProcessEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    json["process_index"] = processIndex;
    json["name"] = wire::toJson(name);
    json["main"] = main;
    json["important"] = important;
    return json;
}
