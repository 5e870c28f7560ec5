/*
 * Converts a status between JSON and its entity by way of a single field table that serves reading
 * and writing alike, so the two directions can't drift apart. Small converter types handle the
 * values that need more than a plain copy: the status type, the colour and the nested statuses.
 */
#include "status_repository/entities/status_entity.h"

#include "core/json/wire_color.h"
#include "core/json/wire_fields.h"

namespace {

using StatusHeld = std::shared_ptr<const Status>;

// The type travels as its index; an index no type has fails the record.
struct StatusTypeIndex : wire::NoneWhenAbsent<StatusTypeIndex, StatusType> {
    // The index is checked before it becomes a StatusType: 5 gives inRepair, while 8 throws
    // instead of producing a value outside the enum.
    static StatusType require(const wire::Json &json, const char *key)
    {
        const qint64 typeIndex = wire::requireInt(json, key);
        const std::optional<StatusType> type = statusTypeFromIndex(typeIndex);
        if (!type)
            throw wire::ReadError("key \"type\": no status type has the index " + std::to_string(typeIndex));
        return *type;
    }
    static wire::Json write(StatusType type) { return statusTypeIndex(type); }
};

using NestedStatus = wire::SharedNested<Status, StatusEntity>;

// The index of a nested status, written beside it for the backend; null without one.
struct NestedIndex : NestedStatus {
    // Takes the same pointer as the nested field but writes only its index, so a next status with
    // index 4 yields 4 beside the full object.
    static wire::Json write(const StatusHeld &status)
    {
        return status ? wire::Json(status->statusIndex) : wire::Json(nullptr);
    }
};

using wire::field;
using wire::WhenAbsent;

// Each entry ties a JSON key to a member. Both nested statuses appear twice, once as an object and
// once as an index. The index entries are marked as not read because they share a member with the
// object, which alone can restore it. An absent type leaves defaultStatus in place. A new member
// needs an entry here to travel in either direction.
constexpr auto statusFields = std::make_tuple(
    field("name", &StatusFields::name), field("status_index", &StatusFields::statusIndex),
    field<StatusTypeIndex>("type", &StatusFields::type, WhenAbsent::keepDefault),
    field("repeat_time", &StatusFields::repeatTime), field<wire::Color>("color", &StatusFields::color),
    field("external", &StatusFields::external), field("internal", &StatusFields::internal),
    field("email_text", &StatusFields::emailText),
    field("automatic_notification", &StatusFields::automaticNotification),
    field("clear_storage", &StatusFields::clearStorage),
    field<NestedStatus>("next_status", &StatusFields::nextStatus, WhenAbsent::keepDefault),
    field<NestedIndex>("next_status_index", &StatusFields::nextStatus, WhenAbsent::notRead),
    field<NestedStatus>("appointment_status", &StatusFields::appointmentStatus, WhenAbsent::keepDefault),
    field<NestedIndex>("appointment_status_index", &StatusFields::appointmentStatus, WhenAbsent::notRead));

} // namespace

StatusEntity StatusEntity::fromJson(const nlohmann::ordered_json &json)
{
    return wire::readRecord<StatusEntity>(json, statusFields);
}

nlohmann::ordered_json StatusEntity::toJson() const
{
    return wire::writeRecord(*this, statusFields);
}
