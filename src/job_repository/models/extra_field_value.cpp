#include "job_repository/models/extra_field_value.h"

#include "shop_repository/entities/extra_field_value_json.h"

using wire::Json;

namespace {

// Jobs take only the whole number 1 for a toggle that is on and write money in its shortest form.
constexpr ExtraFieldValueRules jobRules{};

} // namespace

ExtraFieldValue ExtraFieldValue::fromJson(const Json &json)
{
    return extraFieldValueRecordFromJson<ExtraFieldValue>(json, jobRules);
}

Json ExtraFieldValue::toJson() const
{
    return extraFieldValueToJson(extraField.extraFieldId, value, jobRules);
}
