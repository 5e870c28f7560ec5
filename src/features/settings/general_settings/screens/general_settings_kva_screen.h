#pragma once

#include "features/settings/general_settings/screens/settings_page_frame.h"

class CustomTextField;
class QCheckBox;

namespace settings {

class KVABloc;

// "Kostenvoranschlag-Einstellungen": the note of cost estimates, the fee for a declined one and the
// advanced estimates switch.
class GeneralSettingsKVAScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    explicit GeneralSettingsKVAScreen(KVABloc &bloc, QWidget *parent = nullptr);

    void save();

private:
    void onState();

    KVABloc &m_bloc;
    CustomTextField *m_footer = nullptr;
    CustomTextField *m_cost = nullptr;
    QCheckBox *m_advanced = nullptr;
};

} // namespace settings
