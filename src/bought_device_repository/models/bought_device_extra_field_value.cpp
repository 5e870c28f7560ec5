#include "bought_device_repository/models/bought_device_extra_field_value.h"

#include "shop_repository/entities/extra_field_value_json.h"

using wire::Json;

namespace {

// Bought devices read a toggle stored as 1.0 as on too, and write money with at least one decimal.
constexpr ExtraFieldValueRules purchaseRules{.anyNumberOneIsOn = true, .moneyWithDecimal = true};

} // namespace

BoughtDeviceExtraFieldValue BoughtDeviceExtraFieldValue::fromJson(const Json &json)
{
    return extraFieldValueRecordFromJson<BoughtDeviceExtraFieldValue>(json, purchaseRules);
}

Json BoughtDeviceExtraFieldValue::toJson() const
{
    return extraFieldValueToJson(extraField.extraFieldId, value, purchaseRules);
}
