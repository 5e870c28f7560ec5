#include "condition_repository/entities/condition_entity.h"

#include "core/json/wire_fields.h"

namespace {

constexpr auto conditionFields = std::make_tuple(wire::field("condition_index", &ConditionEntity::conditionIndex),
                                                 wire::field("name", &ConditionEntity::name));

} // namespace

ConditionEntity ConditionEntity::fromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<ConditionEntity>(json, conditionFields);
}

nlohmann::ordered_json ConditionEntity::toJson() const
{
    return wire::writeRecord(*this, conditionFields);
}
