#pragma once

#include <nlohmann/json.hpp>

// Writes a nested record through its wire entity: the counterpart of readThroughEntity.
template <typename Model> nlohmann::ordered_json writeThroughEntity(const Model &model)
{
    return model.toEntity().toJson();
}

// A nested record that may be absent (an optional or a pointer): null when it is.
template <typename Holder> nlohmann::ordered_json writeThroughEntityOrNull(const Holder &record)
{
    return record ? writeThroughEntity(*record) : nlohmann::ordered_json(nullptr);
}
