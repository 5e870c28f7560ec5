#pragma once

#include <QWidget>

#include "components/hover_button.h"
#include "features/settings/general_settings/screens/general_settings_tiles.h"

namespace settings {

// One tile of the hub: grey icon and title on the left, a grey forward arrow on the right; the whole
// tile reacts to a tap.
class GeneralSettingsTileButton : public HoverButton {
    Q_OBJECT

public:
    GeneralSettingsTileButton(GeneralSettingsTile tile, const QString &title, QWidget *parent = nullptr);

    GeneralSettingsTile tile() const { return m_tile; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    GeneralSettingsTile m_tile;
};

// The hub "Allgemeine Einstellungen": a back button and the eighteen tiles in six groups. It keeps no
// state; what a tile opens is decided by whoever listens to `tileChosen`.
class GeneralSettingsScreen : public QWidget {
    Q_OBJECT

public:
    explicit GeneralSettingsScreen(QWidget *parent = nullptr);

    QList<GeneralSettingsTileButton *> tileButtons() const { return m_tiles; }

Q_SIGNALS:
    void tileChosen(GeneralSettingsTile tile);
    // The back button: the settings hub shows again.
    void backRequested();

private:
    QList<GeneralSettingsTileButton *> m_tiles;
};

} // namespace settings
