#pragma once

#include <nlohmann/json_fwd.hpp>

#include "statistics_repository/models/statistic_document.h"

// Reads the statistics answer. Absent lists are empty and absent figures 0. Counts and months are
// taken from integers, from integral numbers such as 12.0 and from integer texts such as "12"; any
// other value counts 0. Throws wire::ReadError for a list that is no list, a list item that is no
// object, a user that cannot be read, or an amount that is no number.
StatisticDocument statisticDocumentFromJson(const nlohmann::ordered_json &json);
