#pragma once

#include <optional>

#include "user_repository/models/user.h"

namespace authentication {

enum class MyUserStatus {
    loading, // the initial status; public pages stay in it
    success,
    failure,
};

// The signed-in user.
struct MyUserState {
    MyUserStatus status = MyUserStatus::loading;
    std::optional<User> user;

    bool operator==(const MyUserState &) const = default;
};

} // namespace authentication
