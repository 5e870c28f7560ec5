#include "user_repository/entities/user_entity.h"

#include <algorithm>

#include "api_repository/entity_reader.h"
#include "api_repository/entity_writer.h"
#include "core/json/wire_lists.h"
#include "status_repository/entities/status_entity.h"
#include "user_repository/entities/work_contract_entity.h"

namespace {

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

} // namespace

UserEntity UserEntity::fromJson(const nlohmann::ordered_json &json)
{
    UserEntity entity;
    entity.email = wire::requireString(json, "email");
    entity.firstName = wire::requireString(json, "first_name");
    entity.lastName = wire::requireString(json, "last_name");
    entity.profilePicture = wire::optionalString(json, "profile_picture");
    entity.profilePictureUrl = wire::optionalString(json, "profile_picture_url");
    if (const std::optional<int> branch = wire::optionalInt32(json, "branch_number"))
        entity.branchNumber = *branch;
    entity.admin = wire::boolOr(json, "admin", false);
    entity.blockedStatuses = wire::listOr<Status>(json, "blocked_statuses", &readThroughEntity<Status, StatusEntity>);
    entity.workContracts =
        wire::listOr<WorkContract>(json, "work_contracts", &readThroughEntity<WorkContract, WorkContractEntity>);
    std::stable_sort(entity.workContracts.begin(), entity.workContracts.end(),
                     [](const WorkContract &a, const WorkContract &b) { return a.startDate < b.startDate; });
    entity.notificationCategoriesEnabled =
        notificationCategoriesFromBits(wire::intOr(json, "notification_categories_enabled", 0));
    entity.hasTerminalPin = wire::boolOr(json, "has_terminal_pin", false);
    entity.permissions = readPermissions(json);
    return entity;
}

nlohmann::ordered_json UserEntity::toJson(bool includePermissions) const
{
    wire::Json json = wire::Json::object();
    json["email"] = wire::toJson(email);
    json["first_name"] = wire::toJson(firstName);
    json["last_name"] = wire::toJson(lastName);
    json["profile_picture"] = wire::toJson(profilePicture);
    json["branch_number"] = branchNumber ? wire::Json(*branchNumber) : wire::Json(nullptr);
    json["admin"] = admin;
    wire::Json statuses = wire::listToJson(blockedStatuses, &writeThroughEntity<Status>);
    json["blocked_statuses"] = std::move(statuses);
    json["notification_categories_enabled"] = notificationCategoriesToBits(notificationCategoriesEnabled);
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
    definition.label = wire::stringOr(json, "label", definition.key);
    definition.description = wire::stringOr(json, "description");
    definition.defaultValue = wire::boolOr(json, "default", false);
    return definition;
}
