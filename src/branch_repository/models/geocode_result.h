#pragma once

#include <nlohmann/json_fwd.hpp>

#include <QString>

// The coordinates an address look-up found. Only read, never written.
struct GeocodeResult {
    double latitude = 0;
    double longitude = 0;
    QString displayName; // the geocoder's name of the place

    bool operator==(const GeocodeResult &) const = default;

    // Throws wire::ReadError unless "latitude" and "longitude" are numbers.
    static GeocodeResult fromJson(const nlohmann::ordered_json &json);
};
