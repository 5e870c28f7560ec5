#include "kva_repository/entities/kva_entity.h"

#include "core/json/wire_lists.h"
#include "core/json/wire_optional_dates.h"
#include "status_repository/entities/status_entity.h"

using wire::Json;

namespace {

// Groups the flat wire list by each position's index: group k holds, in list order, the positions of
// index k; every index up to the highest gets a group, possibly empty.
KvaGroups groupByIndex(const QList<KvaPosition> &positions)
{
    KvaGroups groups;
    for (const KvaPosition &position : positions) {
        if (position.index < 0)
            throw wire::ReadError("key \"index\": negative group index " + std::to_string(position.index));
        while (groups.size() <= position.index)
            groups.append(QList<KvaPosition>{});
        groups[position.index].append(position);
    }
    return groups;
}

// Flattens the groups; each position gets the place of its group as its index.
Json flatten(const KvaGroups &groups, bool required)
{
    Json list = Json::array();
    for (qsizetype place = 0; place < groups.size(); ++place) {
        for (const KvaPosition &position : groups.at(place))
            list.push_back(position.copyWith(int(place)).toJson(required));
    }
    return list;
}

} // namespace

KvaPosition KvaPosition::fromJson(const Json &json)
{
    std::optional<QString> id = wire::optionalString(json, "required_position_id");
    if (!id)
        id = wire::optionalString(json, "optional_position_id");
    if (!id)
        throw wire::ReadError("key \"required_position_id\": missing, and no \"optional_position_id\"");
    const qint64 index = wire::requireInt(json, "index");
    if (index < 0 || index > 10000)
        throw wire::ReadError("key \"index\": group index out of range: " + std::to_string(index));
    return KvaPosition(*id, int(index), wire::requireString(json, "option_description"),
                       wire::requireDouble(json, "option_price"), wire::optionalDouble(json, "regular_price"),
                       wire::boolOr(json, "selected", false));
}

Json KvaPosition::toJson(bool requiredPosition) const
{
    Json json = Json::object();
    wire::putUnlessEmpty(json, requiredPosition ? "required_position_id" : "optional_position_id", positionId);
    json["index"] = index;
    json["option_description"] = wire::toStd(optionDescription);
    json["option_price"] = optionPrice;
    json["regular_price"] = regularPrice ? Json(*regularPrice) : Json(nullptr);
    json["selected"] = selected;
    return json;
}

KvaEntity KvaEntity::fromJson(const Json &json)
{
    KvaEntity entity;
    entity.requiredPositions =
        groupByIndex(wire::requireObjectList<KvaPosition>(json, "required_positions", &KvaPosition::fromJson));
    entity.optionalPositions =
        groupByIndex(wire::requireObjectList<KvaPosition>(json, "optional_positions", &KvaPosition::fromJson));
    entity.jobNumber = wire::requireString(json, "job_number");
    entity.kvaPrice = wire::requireDouble(json, "kva_price");
    entity.kvaDescription = wire::optionalString(json, "kva_description");
    entity.kvaNet = wire::requireBool(json, "kva_net");
    entity.status = Status::fromEntity(StatusEntity::fromJson(wire::requireObject(json, "status")));
    entity.declineReason = wire::optionalString(json, "decline_reason");
    entity.onlyParentCustomer = wire::requireBool(json, "only_parent_customer");
    entity.version = wire::requireInt(json, "version");
    entity.kvaId = wire::optionalString(json, "kva_id");
    entity.createdAt = wire::requireDateTimeAsSent(json, "created_at");
    return entity;
}

Json KvaEntity::toJson() const
{
    Json json = Json::object();
    if (kvaId && !kvaId->isEmpty())
        json["kva_id"] = wire::toStd(*kvaId);
    json["job_number"] = wire::toStd(jobNumber);
    json["kva_price"] = kvaPrice;
    json["kva_description"] = wire::toJson(kvaDescription);
    json["required_positions"] = flatten(requiredPositions, true);
    json["optional_positions"] = flatten(optionalPositions, false);
    json["kva_net"] = kvaNet;
    json["status_index"] = status.statusIndex;
    json["decline_reason"] = wire::toJson(declineReason);
    json["only_parent_customer"] = onlyParentCustomer;
    json["version"] = version;
    json["created_at"] = wire::toStd(wire::formatDateTimeAsHeld(createdAt));
    return json;
}
