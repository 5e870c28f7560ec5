#pragma once

#include <nlohmann/json_fwd.hpp>

#include "shop_repository/models/shop.h"

// The shop record as the backend sends it.
struct ShopEntity : ShopFields {
    // Throws wire::ReadError for a missing required key, a wrong type, an unreadable colour or a nested
    // record that fails its own reader; no partly read record comes out. Tax rates come out sorted.
    static ShopEntity fromJson(const nlohmann::ordered_json &json);

    // The object of a shop update, without "shop_number" at the top. Without `saveNumberCircle` the
    // number circles are sent as {"shop_number": n} only, so an ordinary save never moves the numbers.
    // A shop without mail server leaves "shop_smtp" out; the empty ShopSmtp is sent as null, which
    // removes the server.
    nlohmann::ordered_json toJson(bool saveNumberCircle = false) const;

    bool operator==(const ShopEntity &) const = default;
};
