#pragma once

#include "features/settings/general_settings/screens/settings_page_frame.h"

class QCheckBox;

namespace settings {

class MaintenanceSettingsBloc;

// "Wartungs-Einstellungen": turns the maintenance contracts on or off.
class GeneralSettingsMaintenanceSettingsScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    explicit GeneralSettingsMaintenanceSettingsScreen(MaintenanceSettingsBloc &bloc, QWidget *parent = nullptr);

    void save();

private:
    void onState();

    MaintenanceSettingsBloc &m_bloc;
    QCheckBox *m_enabled = nullptr;
};

} // namespace settings
