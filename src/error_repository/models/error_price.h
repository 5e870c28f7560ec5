#pragma once

#include <nlohmann/json_fwd.hpp>
#include <optional>

#include <QMetaType>

#include "error_repository/models/error.h"

// The price of one repair error on one device: gross for private customers, net for businesses.
// Lives with the errors rather than the devices because the error query filters by it and devices
// build on errors, not the other way round. Wire record and model at once.
struct ErrorPrice {
    Error error;
    std::optional<double> priceB2c;
    std::optional<double> priceB2b;
    bool enabled = true;

    bool operator==(const ErrorPrice &) const = default;

    // Whether this is the price of `other`. An error is identified by its index: a job keeps its
    // errors as they were chosen, while the backend embeds the job's device with the catalogue's
    // errors as they read now, so a description edited since must not lose the price.
    bool isFor(const Error &other) const { return error.errorIndex == other.errorIndex; }

    // A given value replaces the field; the error is always kept.
    ErrorPrice copyWith(std::optional<double> priceB2c = {}, std::optional<double> priceB2b = {},
                        std::optional<bool> enabled = {}) const;

    // An enabled entry that carries no price at all: the device editor makes one for every catalogue
    // error, and such entries are not stored.
    bool isUnpriced() const;

    static ErrorPrice fromJson(const nlohmann::ordered_json &json);
    // Prices are rounded to cents as written ("19.999" goes out as 20.0).
    nlohmann::ordered_json toJson() const;
};
Q_DECLARE_METATYPE(ErrorPrice)
