/*
 * Converts a storage place between JSON and its entity struct. Reading insists on index, name and
 * categories, while job and branch may be absent.
 */
#include "storage_place_repository/entities/storage_place_entity.h"

#include "core/json/wire.h"

namespace {

// Checks for an array before reading the items, so a missing or null list raises ReadError instead
// of passing as a place without categories. An empty array is accepted.
QStringList requireStringList(const wire::Json &json, std::string_view key)
{
    const auto it = json.find(std::string(key));
    if (it == json.end() || !it->is_array())
        throw wire::ReadError("key \"" + std::string(key) + "\": expected a list");
    return wire::stringListOr(json, key);
}

} // namespace

StoragePlaceEntity StoragePlaceEntity::fromJson(const nlohmann::ordered_json &json)
{
    StoragePlaceEntity entity;
    entity.storageIndex = wire::requireInt32(json, "storage_index");
    entity.name = wire::requireString(json, "name");
    entity.allowedCategories = requireStringList(json, "allowed_categories");
    // The job number sits one level down, as job_number inside jobIds.
    entity.jobNumber = wire::optionalNestedString(json, "jobIds", "job_number");
    if (const std::optional<int> branch = wire::optionalInt32(json, "branch_number"))
        entity.branchNumber = *branch;
    return entity;
}

nlohmann::ordered_json StoragePlaceEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    json["storage_index"] = storageIndex;
    json["name"] = wire::toJson(name);
    json["allowed_categories"] = wire::toJson(allowedCategories);
    // A place without a branch writes an explicit null, so the key is in the body either way.
    json["branch_number"] = branchNumber ? wire::Json(*branchNumber) : wire::Json(nullptr);
    return json;
}
