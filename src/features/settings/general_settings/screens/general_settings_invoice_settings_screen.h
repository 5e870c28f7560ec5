#pragma once

#include "components/field_table.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"
#include "shop_repository/models/shop.h"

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
    // Filled once from the shop the page opened with: the page has no change events, so the field
    // keeps the typed text from here on.
    RecordDraft<Shop> m_draft;
};

} // namespace settings
