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
    // Only with unauthenticated: the backend refused the signed-in session's tokens; the worker did not
    // sign out. What the worker typed may then be kept for the same worker's next sign-in.
    bool refused = false;

    static AuthenticationState authenticated(User user)
    {
        return {AuthenticationStatus::authenticated, user, {}, false};
    }
    static AuthenticationState unauthenticated() { return {AuthenticationStatus::unauthenticated, {}, {}, false}; }
    static AuthenticationState sessionRefused() { return {AuthenticationStatus::unauthenticated, {}, {}, true}; }
    static AuthenticationState error(QString message) { return {AuthenticationStatus::error, {}, message, false}; }

    bool operator==(const AuthenticationState &) const = default;
};

} // namespace authentication
