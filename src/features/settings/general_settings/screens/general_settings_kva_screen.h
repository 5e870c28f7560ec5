#pragma once

#include "components/field_table.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"
#include "shop_repository/models/shop.h"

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
    // Filled once from the shop the page opened with: turning the switch keeps what the user typed.
    RecordDraft<Shop> m_draft;
    QCheckBox *m_advanced = nullptr;
};

} // namespace settings
