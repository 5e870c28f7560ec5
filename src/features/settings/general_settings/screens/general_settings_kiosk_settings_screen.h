#pragma once

#include "features/settings/general_settings/screens/settings_page_frame.h"

class ContainerIconButton;
class CustomTextField;
class QCheckBox;

namespace settings {

class KioskSettingsBloc;

// "Kioskmode-Einstellungen": the PIN that ends the local kiosk, the notification address, the external
// kiosk with its public link, prices and the mandatory lock code.
class GeneralSettingsKioskSettingsScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    explicit GeneralSettingsKioskSettingsScreen(KioskSettingsBloc &bloc, QWidget *parent = nullptr);

    void save();
    void copyLink();

private:
    void onState();

    KioskSettingsBloc &m_bloc;
    CustomTextField *m_pin = nullptr;
    CustomTextField *m_email = nullptr;
    QCheckBox *m_external = nullptr;
    QCheckBox *m_prices = nullptr;
    QCheckBox *m_forcePin = nullptr;
    ContainerIconButton *m_copyLink = nullptr;
};

} // namespace settings
