/*
 * Reads and writes a user's JSON from one table, userFields, so both directions share their keys
 * and rules. The picture URL, the work contracts and the terminal PIN flag are read but not
 * written. Permissions stay outside the table and have their own reading and writing steps.
 * Entries of the permission catalog are read here too.
 */
#include "user_repository/entities/user_entity.h"

#include <algorithm>

#include "core/json/wire_fields.h"
#include "status_repository/entities/status_entity.h"
#include "user_repository/entities/work_contract_entity.h"

namespace {

// A missing or non-object value gives an empty map, and entries that are no booleans are skipped:
// {"a": true, "b": 1} yields only a. For a worker who is no admin, User::can treats a skipped
// permission as not granted.
QMap<QString, bool> readPermissions(const wire::Json &json)
{
    QMap<QString, bool> permissions;
    const auto it = json.find("permissions");
    if (it == json.end() || !it->is_object())
        return permissions;
    for (auto entry = it->begin(); entry != it->end(); ++entry) {
        if (entry->is_boolean())
            permissions.insert(wire::toQString(entry.key()), entry->get<bool>());
    }
    return permissions;
}

// The categories travel as one number, a bit each; absent or null is none of them.
struct NotificationBits {
    // The dereference relies on optional() returning a value in every case.
    static NotificationCategories require(const wire::Json &json, const char *key) { return *optional(json, key); }
    static std::optional<NotificationCategories> optional(const wire::Json &json, const char *key)
    {
        // The number 0 gives a map that holds each category as false, not an empty map.
        return notificationCategoriesFromBits(wire::intOr(json, key, 0));
    }
    static wire::Json write(const NotificationCategories &categories)
    {
        return notificationCategoriesToBits(categories);
    }
};

// Items that are no objects are refused by the nested record's own reader.
template <typename Model, typename Entity> using Items = wire::ListOf<wire::Nested<Model, Entity>, false>;

using wire::field;
using wire::WhenAbsent;
using wire::Written;

// The permissions follow, read leniently and written only when asked for.
constexpr auto userFields = std::make_tuple(
    field("email", &UserFields::email), field("first_name", &UserFields::firstName),
    field("last_name", &UserFields::lastName), field("profile_picture", &UserFields::profilePicture),
    field("profile_picture_url", &UserFields::profilePictureUrl, Written::never),
    field("branch_number", &UserFields::branchNumber), field("admin", &UserFields::admin, WhenAbsent::keepDefault),
    field<Items<Status, StatusEntity>>("blocked_statuses", &UserFields::blockedStatuses, WhenAbsent::keepDefault),
    field<Items<WorkContract, WorkContractEntity>>("work_contracts", &UserFields::workContracts,
                                                   WhenAbsent::keepDefault, Written::never),
    field<NotificationBits>("notification_categories_enabled", &UserFields::notificationCategoriesEnabled,
                            WhenAbsent::keepDefault),
    field("has_terminal_pin", &UserFields::hasTerminalPin, WhenAbsent::keepDefault, Written::never));

} // namespace

UserEntity UserEntity::fromJson(const nlohmann::ordered_json &json)
{
    UserEntity entity = wire::readRecord<UserEntity>(json, userFields);
    // Being stable, the sort keeps contracts with the same start date in the order they were sent.
    std::stable_sort(entity.workContracts.begin(), entity.workContracts.end(),
                     [](const WorkContract &a, const WorkContract &b) { return a.startDate < b.startDate; });
    // Not covered by userFields, so this has to follow as a step of its own.
    entity.permissions = readPermissions(json);
    return entity;
}

nlohmann::ordered_json UserEntity::toJson(bool includePermissions) const
{
    wire::Json json = wire::writeRecord(*this, userFields);
    // Left out, the key says nothing about permissions; asked for, it is written even when the map
    // is empty, as {}.
    if (includePermissions) {
        wire::Json granted = wire::Json::object();
        for (auto it = permissions.cbegin(); it != permissions.cend(); ++it)
            granted[wire::toStd(it.key())] = it.value();
        json["permissions"] = std::move(granted);
    }
    return json;
}

QString UserEntity::toString() const
{
    const QString indent = QStringLiteral("      ");
    return QStringLiteral("UserEntity: {\n") + indent + QStringLiteral("email: ") + email + QStringLiteral(",\n") +
           indent + QStringLiteral("name: ") + firstName + u' ' + lastName + u'\n' + indent +
           QStringLiteral("admin: ") + (admin ? QStringLiteral("true") : QStringLiteral("false")) + u'\n' + indent +
           QStringLiteral("branchNumber: ") + (branchNumber ? QString::number(*branchNumber) : QStringLiteral("N/A")) +
           QStringLiteral(",\n") + QStringLiteral("    }");
}

UserPermissionDefinition userPermissionDefinitionFromJson(const nlohmann::ordered_json &json)
{
    UserPermissionDefinition definition;
    definition.key = wire::requireString(json, "key");
    // The key must be read before this line, since it stands in for a missing label: {"key": "x"}
    // gives the label x and the default value false.
    definition.label = wire::stringOr(json, "label", definition.key);
    definition.description = wire::stringOr(json, "description");
    definition.defaultValue = wire::boolOr(json, "default", false);
    return definition;
}
