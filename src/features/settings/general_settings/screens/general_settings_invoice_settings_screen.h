#pragma once

#include "features/settings/general_settings/screens/settings_page_frame.h"

class CustomTextField;

namespace settings {

class InvoiceSettingsBloc;

// "Rechnungs-Einstellungen": the note printed at the bottom of every invoice.
class GeneralSettingsInvoiceSettingsScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    explicit GeneralSettingsInvoiceSettingsScreen(InvoiceSettingsBloc &bloc, QWidget *parent = nullptr);

    void save();

private:
    void onState();

    InvoiceSettingsBloc &m_bloc;
    CustomTextField *m_text = nullptr;
};

} // namespace settings
