#pragma once

#include <nlohmann/json_fwd.hpp>

#include "user_repository/models/user.h"
#include "user_repository/models/user_permission_definition.h"

// A worker as the backend sends it.
struct UserEntity : UserFields {
    // Throws wire::ReadError for a missing required key, a wrong type or a nested status or work
    // contract that cannot be read. Work contracts come out sorted by start date.
    static UserEntity fromJson(const nlohmann::ordered_json &json);
    // The written keys in the record's order; "permissions" only when asked for. Never a password:
    // the repository adds it to the one request that carries it.
    nlohmann::ordered_json toJson(bool includePermissions = false) const;
    // For logs: e-mail, name, admin flag and branch only.
    QString toString() const;

    bool operator==(const UserEntity &) const = default;
};

// Throws wire::ReadError when the entry has no text "key".
UserPermissionDefinition userPermissionDefinitionFromJson(const nlohmann::ordered_json &json);
