#include "status_repository/entities/status_entity.h"

#include "api_repository/entity_reader.h"
#include "api_repository/entity_writer.h"
#include "core/json/wire_color.h"
#include "core/json/wire_lists.h"

namespace {

std::shared_ptr<const Status> readNested(const wire::Json &json, std::string_view key)
{
    std::optional<Status> status = wire::optionalObject<Status>(json, key, &readThroughEntity<Status, StatusEntity>);
    return status ? std::make_shared<const Status>(std::move(*status)) : nullptr;
}

wire::Json nestedIndex(const std::shared_ptr<const Status> &status)
{
    return status ? wire::Json(status->statusIndex) : wire::Json(nullptr);
}

} // namespace

StatusEntity StatusEntity::fromJson(const nlohmann::ordered_json &json)
{
    StatusEntity entity;
    entity.statusIndex = wire::requireInt32(json, "status_index");
    entity.name = wire::requireString(json, "name");
    const qint64 typeIndex = wire::intOr(json, "type", 0);
    const std::optional<StatusType> type = statusTypeFromIndex(typeIndex);
    if (!type)
        throw wire::ReadError("key \"type\": no status type has the index " + std::to_string(typeIndex));
    entity.type = *type;
    entity.repeatTime = wire::requireInt32(json, "repeat_time");
    entity.color = wire::optionalColor(json, "color");
    entity.external = wire::requireBool(json, "external");
    entity.internal = wire::requireBool(json, "internal");
    entity.emailText = wire::optionalString(json, "email_text");
    entity.automaticNotification = wire::requireBool(json, "automatic_notification");
    entity.clearStorage = wire::requireBool(json, "clear_storage");
    entity.nextStatus = readNested(json, "next_status");
    entity.appointmentStatus = readNested(json, "appointment_status");
    return entity;
}

nlohmann::ordered_json StatusEntity::toJson() const
{
    wire::Json json = wire::Json::object();
    json["name"] = wire::toJson(name);
    json["status_index"] = statusIndex;
    json["type"] = statusTypeIndex(type);
    json["repeat_time"] = repeatTime;
    json["color"] = wire::colorToJson(color);
    json["external"] = external;
    json["internal"] = internal;
    json["email_text"] = wire::toJson(emailText);
    json["automatic_notification"] = automaticNotification;
    json["clear_storage"] = clearStorage;
    json["next_status"] = writeThroughEntityOrNull(nextStatus);
    json["next_status_index"] = nestedIndex(nextStatus);
    json["appointment_status"] = writeThroughEntityOrNull(appointmentStatus);
    json["appointment_status_index"] = nestedIndex(appointmentStatus);
    return json;
}
