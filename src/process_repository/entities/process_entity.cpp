/*
 * Converts a process entity to and from JSON through one table of keys and members.
 */
#include "process_repository/entities/process_entity.h"

#include "core/json/wire_fields.h"

namespace {

// Reading and writing share this table, so a key changed here changes in both directions.
constexpr auto processFields = std::make_tuple(
    wire::field("process_index", &ProcessEntity::processIndex), wire::field("name", &ProcessEntity::name),
    wire::field("main", &ProcessEntity::main), wire::field("important", &ProcessEntity::important));

} // namespace

ProcessEntity ProcessEntity::fromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<ProcessEntity>(json, processFields);
}

nlohmann::ordered_json ProcessEntity::toJson() const
{
    return wire::writeRecord(*this, processFields);
}
