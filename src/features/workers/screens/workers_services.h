#pragma once

#include <memory>
#include <optional>

#include "navigation/session_holders.h"
#include "user_repository/models/user.h"

namespace workers {

// What the workers pages are opened with besides their holders.
struct WorkersServices {
    std::shared_ptr<ExpressApiRepository> api{};
    std::shared_ptr<DialogService> dialogs{};
    std::optional<User> signedIn{};
    bool narrow = false;

    bool signedInAdmin() const { return signedIn && signedIn->admin; }
};

} // namespace workers
