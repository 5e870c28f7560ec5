#include "bought_device_repository/models/bought_device_checklist.h"

#include "core/json/wire.h"

using wire::Json;

BoughtDeviceChecklist BoughtDeviceChecklist::fromJson(const Json &json)
{
    BoughtDeviceChecklist line;
    line.boughtDeviceChecklistId = wire::requireString(json, "bought_device_checklist_id");
    line.boughtDeviceId = wire::requireString(json, "bought_device_id");
    line.criteria = wire::requireString(json, "criteria");
    line.before = wire::int32Or(json, "before", 0);
    line.after = wire::int32Or(json, "after", 0);
    return line;
}

Json BoughtDeviceChecklist::toJson() const
{
    Json json = Json::object();
    json["bought_device_checklist_id"] = wire::toStd(boughtDeviceChecklistId);
    json["bought_device_id"] = wire::toStd(boughtDeviceId);
    json["criteria"] = wire::toStd(criteria);
    json["before"] = before;
    json["after"] = after;
    return json;
}
