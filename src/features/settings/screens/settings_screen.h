#pragma once

#include <functional>

#include <QWidget>

#include "features/settings/screens/settings_hub_tiles.h"

class QLabel;
class QToolButton;
class QVBoxLayout;
class SettingsGrid;

namespace settings {

// What the hub draws from, read anew at each drawing.
struct SettingsHubView {
    SettingsHubFacts facts{};
    QString userName{}; // first and last name, for the welcome row in mobile mode
};

// The settings hub: the station tiles ("Funktionen:"), the administration tiles ("Einstellungen:"),
// in mobile mode a welcome row with the profile and logout menu, and at the bottom right the video
// link and the program version. It keeps no state; what a tile opens is up to whoever listens.
class SettingsScreen : public QWidget {
    Q_OBJECT

public:
    explicit SettingsScreen(std::function<SettingsHubView()> read, QWidget *parent = nullptr);

    // Rebuilds both grids and the welcome row from what `read` gives now.
    void refresh();

    QList<SettingsGrid *> grids() const;

Q_SIGNALS:
    void tileChosen(const SettingsHubTile &tile);
    void profileRequested();
    void logoutRequested();
    void versionRequested();
    void videoRequested();

private:
    std::function<SettingsHubView()> m_read;
    SettingsHubView m_view;
    bool m_built = false;
    QWidget *m_content = nullptr;
    QVBoxLayout *m_column = nullptr;
};

} // namespace settings
