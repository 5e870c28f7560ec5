#include "user_repository/entities/user_entity.h"

#include <algorithm>

#include "core/json/wire.h"
#include "status_repository/entities/status_entity.h"
#include "user_repository/entities/work_contract_entity.h"

namespace {

// An absent or null list reads as empty; any other non-list fails the record.
const wire::Json *optionalArray(const wire::Json &json, std::string_view key)
{
    const auto it = json.find(std::string(key));
    if (it == json.end() || it->is_null())
        return nullptr;
    if (!it->is_array())
        throw wire::ReadError("key \"" + std::string(key) + "\": expected a list, got " + it->type_name());
    return &*it;
}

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
    if (const wire::Json *statuses = optionalArray(json, "blocked_statuses")) {
        for (const wire::Json &status : *statuses)
            entity.blockedStatuses.append(Status::fromEntity(StatusEntity::fromJson(status)));
    }
    if (const wire::Json *contracts = optionalArray(json, "work_contracts")) {
        for (const wire::Json &contract : *contracts)
            entity.workContracts.append(WorkContract::fromEntity(WorkContractEntity::fromJson(contract)));
        std::stable_sort(entity.workContracts.begin(), entity.workContracts.end(),
                         [](const WorkContract &a, const WorkContract &b) { return a.startDate < b.startDate; });
    }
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
    wire::Json statuses = wire::Json::array();
    for (const Status &status : blockedStatuses)
        statuses.push_back(status.toEntity().toJson());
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
