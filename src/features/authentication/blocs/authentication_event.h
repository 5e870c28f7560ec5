#pragma once

#include <optional>

#include "user_repository/models/user.h"

namespace authentication {

// Follow the user topic (after a successful start, and from the sign-in).
struct AuthenticationSubscribe {};

// Sent once by the root element: load the preferences, ask for the current user.
struct AuthenticationStarted {};

// A user: the session is that user's. None: the session ends (the stored tokens are not touched).
struct AuthenticationUserChanged {
    std::optional<User> user;
};

// Sign out: from the user menus, and from this holder when the session is lost.
struct AuthenticationLogout {};

} // namespace authentication
