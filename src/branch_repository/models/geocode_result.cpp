/*
 * Reads the answer of an address look-up; both coordinates are required, the place name is not.
 */
#include "branch_repository/models/geocode_result.h"

#include "core/json/wire.h"

GeocodeResult GeocodeResult::fromJson(const nlohmann::ordered_json &json)
{
    // Filled by position: latitude and longitude are both double, so swapping them would still
    // compile.
    return {wire::requireDouble(json, "latitude"), wire::requireDouble(json, "longitude"),
            wire::stringOr(json, "display_name")};
}
