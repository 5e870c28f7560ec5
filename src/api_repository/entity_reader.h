#pragma once

#include <nlohmann/json.hpp>

// Reads a record through its wire entity: the reader a repository hands its collection and its topic.
template <typename Model, typename Entity> Model readThroughEntity(const nlohmann::ordered_json &json)
{
    return Model::fromEntity(Entity::fromJson(json));
}
