#pragma once

#include <nlohmann/json_fwd.hpp>

#include "core/utils/data_backed.h"
#include "offer_repository/models/offer.h"

class OfferEntity : public DataBacked<OfferData> {
public:
    using DataBacked::DataBacked;

    // Throws wire::ReadError for a missing text, flag or id and for an unreadable colour.
    static OfferEntity fromJson(const nlohmann::ordered_json &json);
    // Colours as "#aarrggbb"; no "offer_id" while empty; the picture's address is never written.
    nlohmann::ordered_json toJson() const;

    bool operator==(const OfferEntity &) const = default;
};
