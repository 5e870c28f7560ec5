#pragma once

#include <nlohmann/json_fwd.hpp>
#include <variant>

#include <QString>

#include "core/json/raw_record.h"

// The kind of an extra field's input, in wire index order.
enum class JobExtraFieldKind { text, multiline, select, toggle, money };

// The value of one of the shop's extra fields for jobs. The value's type follows the field's
// category: text for text, multi-line and select fields, bool for switches, a double for money;
// monostate for none.
struct ExtraFieldValue {
    // The field definition as the backend sent it, passed through until the shop's field record is
    // connected.
    RawRecord extraField;
    std::variant<std::monostate, QString, bool, double> value;

    // The category index inside "extra_field" decides how "value" is read; an index outside 0 to 4
    // fails. Throws wire::ReadError.
    static ExtraFieldValue fromJson(const nlohmann::ordered_json &json);
    // Exactly "extra_field_id" and "value" (the value's text form, or null).
    nlohmann::ordered_json toJson() const;

    JobExtraFieldKind kind() const;

    bool operator==(const ExtraFieldValue &) const = default;
};
