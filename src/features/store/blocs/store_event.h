#pragma once

#include <optional>

#include "shop_repository/models/shop.h"

namespace store {

// Follow the shop and user topics; sent by GetStore while no topic is followed.
struct StoreSubscribe {};

// Load the shop's workers; sent by GetStore while none are loaded.
struct LoadWorkers {};

// Load the signed-in user's shop: when the session becomes authenticated, and after the onboarding
// wizard saved the shop.
struct GetStore {};

// Load the statistics of `year`; none keeps the year chosen last (the backend's default at first).
struct LoadStoreStatistics {
    std::optional<int> year;
};

// A worker's record changed: the statistics are refreshed without showing loading.
struct WorkersChanged {};

// Load the public record of a shop for a public page, without a session.
struct GetStoreExternalUser {
    int shopNumber = 0;
};

// The shop changed (topic message, or a settings page saved it).
struct UpdatedStore {
    Shop store;
};

// The session ended: the shop and everything of it is dropped.
struct LogOut {};

struct ChangeLightness {
    bool darkMode = false;
};

struct SetMobileMode {
    bool mobileMode = false;
};

} // namespace store
