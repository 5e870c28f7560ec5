#pragma once

#include <QList>
#include <QString>

#include "navigation/home/home_status.h"

namespace settings {

// One tile of the settings hub. A tile that pushes a screen keeps the home screen on `settings`, so
// that closing the pushed page shows the hub again.
struct SettingsHubTile {
    QString title{};
    QString description{};
    const char *drawing = nullptr; // the tile's line drawing
    home::HomeStatus page = home::HomeStatus::settings;
    bool pushesScreen = false; // the screen is found by the tile's title

    bool operator==(const SettingsHubTile &) const = default;
};

// What the hub's tiles depend on, read anew at each drawing.
struct SettingsHubFacts {
    bool admin = false;
    bool mobileMode = false;
    bool useStoragePlaces = false;
};

// The station tiles, in the hub's order; the stamping terminal for administrators only.
QList<SettingsHubTile> featureTiles(const SettingsHubFacts &facts);
// The administration tiles, in the hub's order.
QList<SettingsHubTile> tileDataTemplate(const SettingsHubFacts &facts);

} // namespace settings
