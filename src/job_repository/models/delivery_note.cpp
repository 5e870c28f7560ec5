#include "job_repository/models/delivery_note.h"

#include "core/json/wire.h"

using wire::Json;

DeliveryNote DeliveryNote::fromJson(const Json &json)
{
    DeliveryNote note;
    note.deliveryNoteId = wire::requireString(json, "delivery_note_id");
    note.deliveryTarget = DeliveryTarget::fromJson(wire::requireObject(json, "delivery_target"));
    note.goal = wire::requireString(json, "goal");
    note.details = wire::requireString(json, "details");
    return note;
}

Json DeliveryNote::toJson() const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, "delivery_note_id", deliveryNoteId);
    json["delivery_target_id"] = wire::toStd(deliveryTarget.deliveryTargetId);
    json["delivery_target"] = deliveryTarget.toJson();
    json["goal"] = wire::toStd(goal);
    json["details"] = wire::toStd(details);
    return json;
}
