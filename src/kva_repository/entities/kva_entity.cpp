#include "kva_repository/entities/kva_entity.h"

#include "core/json/wire_fields.h"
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

// The groups of one kind of position, sent as one flat list.
template <bool required> struct PositionGroups : wire::NoneWhenAbsent<PositionGroups<required>, KvaGroups> {
    static KvaGroups require(const Json &json, const char *key)
    {
        return groupByIndex(wire::requireObjectList<KvaPosition>(json, key, &KvaPosition::fromJson));
    }
    static Json write(const KvaGroups &groups) { return flatten(groups, required); }
};

using KvaStatus = wire::Nested<Status, StatusEntity>;

// The backend takes the status by its index and answers with the whole status.
struct KvaStatusIndex : KvaStatus {
    static Json write(const Status &status) { return status.statusIndex; }
};

using wire::field;
using wire::WhenAbsent;
using wire::Written;

// No "kva_id" while the estimate has none or an empty one.
constexpr auto kvaFields = std::make_tuple(
    field<wire::TextOrNull>("kva_id", &KvaData::kvaId, Written::whenSet), field("job_number", &KvaData::jobNumber),
    field("kva_price", &KvaData::kvaPrice), field("kva_description", &KvaData::kvaDescription),
    field<PositionGroups<true>>("required_positions", &KvaData::requiredPositions),
    field<PositionGroups<false>>("optional_positions", &KvaData::optionalPositions), field("kva_net", &KvaData::kvaNet),
    field<KvaStatus>("status", &KvaData::status, Written::never),
    field<KvaStatusIndex>("status_index", &KvaData::status, WhenAbsent::notRead),
    field("decline_reason", &KvaData::declineReason), field("only_parent_customer", &KvaData::onlyParentCustomer),
    field("version", &KvaData::version), field<wire::TimeAsSent>("created_at", &KvaData::createdAt));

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
    return wire::readRecord<KvaEntity>(json, kvaFields);
}

Json KvaEntity::toJson() const
{
    return wire::writeRecord(*this, kvaFields);
}
