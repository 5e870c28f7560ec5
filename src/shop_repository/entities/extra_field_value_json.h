#pragma once

// The wire form of a value of one of the shop's extra fields, shared by jobs and bought devices: the
// value's type follows the field's category (text for text, multi-line and select fields, bool for
// toggles, a double for money, monostate for none).

#include <nlohmann/json.hpp>
#include <variant>

#include <QString>

#include "core/json/wire.h"
#include "core/json/wire_fields.h"
#include "shop_repository/entities/shop_sub_records_json.h"
#include "shop_repository/models/extra_field.h"

using ExtraFieldValueData = std::variant<std::monostate, QString, bool, double>;

// The two details in which jobs and bought devices read and write their values differently.
struct ExtraFieldValueRules {
    bool anyNumberOneIsOn = false; // a toggle reads 1.0 as on too, not only the whole number 1
    bool moneyWithDecimal = false; // money is written with at least one decimal: "12.0", not "12"
};

// Reads the record's "value" (absent counts as null) as a value of a field of `category`. A toggle
// is on for true, 1 and the texts "true", "ja" and "1" in any case; a money text that is no amount
// is kept as text, so saving the record writes it back unchanged.
ExtraFieldValueData extraFieldValueFromJson(ExtraFieldCategory category, const nlohmann::ordered_json &record,
                                            ExtraFieldValueRules rules);
// Exactly {"extra_field_id", "value"}: the value's text form, or null.
nlohmann::ordered_json extraFieldValueToJson(const QString &extraFieldId, const ExtraFieldValueData &value,
                                             ExtraFieldValueRules rules);

// Reads {"extra_field": {...}, "value": ...} into either record kind holding `extraField` and `value`.
template <typename Record>
Record extraFieldValueRecordFromJson(const nlohmann::ordered_json &json, ExtraFieldValueRules rules)
{
    Record record;
    record.extraField = extraFieldFromJson(wire::requireObject(json, "extra_field"));
    record.value = extraFieldValueFromJson(record.extraField.category, json, rules);
    return record;
}

// The values of a record's own extra fields, in the record's field table (wire_fields.h). A value of
// another record's field (sent along by an older save) would make the backend refuse the whole record,
// so it is left out; one whose field names no domain is kept.
template <typename Value, bool (*isOwn)(const ExtraField &)> struct OwnExtraFieldValues : wire::NestedList<Value> {
    static nlohmann::ordered_json write(const QList<Value> &values)
    {
        nlohmann::ordered_json list = nlohmann::ordered_json::array();
        for (const Value &value : values) {
            if (value.extraField.domain.isEmpty() || isOwn(value.extraField))
                list.push_back(value.toJson());
        }
        return list;
    }
};
