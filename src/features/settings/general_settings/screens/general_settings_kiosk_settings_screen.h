#pragma once

#include "components/field_table.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"
#include "shop_repository/models/shop_details.h"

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
    // Filled once from the details the page opened with (none: the fields stay empty); the switches keep
    // what the user typed.
    RecordDraft<ShopDetails> m_draft;
    CustomTextField *m_pin = nullptr;
    CustomTextField *m_email = nullptr;
    QCheckBox *m_external = nullptr;
    QCheckBox *m_prices = nullptr;
    QCheckBox *m_forcePin = nullptr;
    ContainerIconButton *m_copyLink = nullptr;
};

} // namespace settings
