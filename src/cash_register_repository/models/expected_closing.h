#pragma once

#include <nlohmann/json_fwd.hpp>

// The backend's closing figures for the open session; only the expected cash is kept.
struct ExpectedClosing {
    double expectedClosingCash = 0;

    bool operator==(const ExpectedClosing &) const = default;

    // All three figures must be numbers, although two are not kept; throws wire::ReadError otherwise.
    static ExpectedClosing fromJson(const nlohmann::ordered_json &json);
};
