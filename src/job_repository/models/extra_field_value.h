#pragma once

#include <nlohmann/json_fwd.hpp>
#include <variant>

#include <QString>

#include "shop_repository/models/extra_field.h"

// The value of one of the shop's extra fields for jobs. The value's type follows the field's
// category: text for text, multi-line and select fields, bool for switches, a double for money;
// monostate for none.
struct ExtraFieldValue {
    ExtraField extraField;
    std::variant<std::monostate, QString, bool, double> value;

    // The category index inside "extra_field" decides how "value" is read; an index outside 0 to 4
    // fails. Throws wire::ReadError.
    static ExtraFieldValue fromJson(const nlohmann::ordered_json &json);
    // Exactly "extra_field_id" and "value" (the value's text form, or null).
    nlohmann::ordered_json toJson() const;

    bool operator==(const ExtraFieldValue &) const = default;
};
