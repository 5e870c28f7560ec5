/*
 * Reads and writes an inspection line through one table that pairs each JSON key with a struct
 * member, so both directions share the same keys.
 */
#include "bought_device_repository/models/bought_device_checklist.h"

#include "core/json/wire_fields.h"

using wire::Json;

namespace {

// A member without a row here would be neither read nor written, though the defaulted comparison
// would still count it. The two results stay at their initial 0 when their keys are absent.
constexpr auto boughtDeviceChecklistFields =
    std::make_tuple(wire::field("bought_device_checklist_id", &BoughtDeviceChecklist::boughtDeviceChecklistId),
                    wire::field("bought_device_id", &BoughtDeviceChecklist::boughtDeviceId),
                    wire::field("criteria", &BoughtDeviceChecklist::criteria),
                    wire::field("before", &BoughtDeviceChecklist::before, wire::WhenAbsent::keepDefault),
                    wire::field("after", &BoughtDeviceChecklist::after, wire::WhenAbsent::keepDefault));

} // namespace

BoughtDeviceChecklist BoughtDeviceChecklist::fromJson(const Json &json)
{
    return wire::readRecord<BoughtDeviceChecklist>(json, boughtDeviceChecklistFields);
}

Json BoughtDeviceChecklist::toJson() const
{
    return wire::writeRecord(*this, boughtDeviceChecklistFields);
}
