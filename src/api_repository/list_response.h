#pragma once

#include <QtGlobal>

#include <nlohmann/json.hpp>

#include <vector>

// The envelope of every list query: one page of records and the total that matches the query.
struct ListResponse {
    std::vector<nlohmann::ordered_json> entities;
    qint64 count = 0;

    // Builds the envelope from a decoded body; throws NoResponseError when "entities" is not a list.
    static ListResponse fromJson(const nlohmann::ordered_json &body);
};
