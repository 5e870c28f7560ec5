#pragma once

#include <optional>

#include <QString>

#include "user_repository/models/user.h"

namespace authentication {

enum class AuthenticationStatus {
    unknown, // nothing known yet
    authenticated,
    unauthenticated,
    error, // the start failed for another reason than a missing or refused session
};

struct AuthenticationState {
    AuthenticationStatus status = AuthenticationStatus::unknown;
    std::optional<User> user;       // only with authenticated
    std::optional<QString> message; // only with error: the error's text

    static AuthenticationState authenticated(User user) { return {AuthenticationStatus::authenticated, user, {}}; }
    static AuthenticationState unauthenticated() { return {AuthenticationStatus::unauthenticated, {}, {}}; }
    static AuthenticationState error(QString message) { return {AuthenticationStatus::error, {}, message}; }

    bool operator==(const AuthenticationState &) const = default;
};

} // namespace authentication
