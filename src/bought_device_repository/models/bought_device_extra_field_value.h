#pragma once

#include <nlohmann/json_fwd.hpp>
#include <variant>

#include <QString>

#include "shop_repository/models/extra_field.h"

// The value of one of the shop's extra fields for bought devices. Jobs have a class of their own for
// the same purpose whose rules differ in detail, hence the longer name. The value's type follows the
// field's category: text for text, multi-line and select fields, bool for toggles, a double for
// money read from the backend (the purchase form sets money as a text with two decimals); monostate
// for none.
struct BoughtDeviceExtraFieldValue {
    ExtraField extraField;
    std::variant<std::monostate, QString, bool, double> value;

    bool operator==(const BoughtDeviceExtraFieldValue &) const = default;

    // Throws wire::ReadError for a missing or unreadable "extra_field".
    static BoughtDeviceExtraFieldValue fromJson(const nlohmann::ordered_json &json);
    // {"extra_field_id", "value"}: the value's text form (a number with at least one decimal: 12.0),
    // or null.
    nlohmann::ordered_json toJson() const;
};
