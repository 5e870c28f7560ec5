#pragma once

#include <QList>
#include <QString>

#include "navigation/home/home_status.h"

class QWidget;

namespace home {

struct HomeServices;

// A settings page or station that the program already builds. The hub's tile of the same title
// switches the home screen to `page` and then, when `push` is given, pushes that page above it.
struct SettingsPageEntry {
    // The hub tile's German title.
    QString title;
    // A pushed page keeps the home screen on `settings`, so that closing it shows the hub again.
    HomeStatus page = HomeStatus::settings;
    // Whether the signed-in user is offered the entry, as the hub decides for its tile; none: always.
    bool (*shown)(const HomeServices &services) = nullptr;
    // The page pushed above the home screen (stations, partner connections), built when pressed.
    QWidget *(*push)(const HomeServices &services) = nullptr;
};

// The hub's rule for its administration tiles (backups, workers, partner connections).
bool shownToAdmins(const HomeServices &services);
// The hub's rule for the storage places tile: only while the shop uses storage places.
bool shownWithStoragePlaces(const HomeServices &services);

} // namespace home
