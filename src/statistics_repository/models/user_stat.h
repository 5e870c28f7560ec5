#pragma once

#include "user_repository/models/user.h"

// How many repairs a worker completed in the year.
struct UserStat {
    User user;
    int repairs = 0;

    bool operator==(const UserStat &) const = default;
};
