#pragma once

#include "user_repository/models/user.h"

namespace authentication {

// Load the signed-in user and follow its record; the start event.
struct GetMyUser {};

// The user topic reported a change of `user`; only the followed user's own record reloads it.
struct MyUserChanged {
    User user;
};

} // namespace authentication
