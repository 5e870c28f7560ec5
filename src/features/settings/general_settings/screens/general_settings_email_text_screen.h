#pragma once

#include <QMap>

#include "components/field_table.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"
#include "shop_repository/models/shop_email_settings.h"

class CustomTextField;
class EmailTemplateComponent;

namespace settings {

class EmailTextBloc;

// "Email Einstellungen": blind copy, reply-to, signature and the shop's mail templates.
class GeneralSettingsEmailTextScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    explicit GeneralSettingsEmailTextScreen(EmailTextBloc &bloc, QWidget *parent = nullptr);

    void save();
    EmailTemplateComponent *section(int categoryIndex) const { return m_sections.value(categoryIndex); }

private:
    void onState();

    EmailTextBloc &m_bloc;
    RecordDraft<ShopEmailSettings> m_draft;
    QMap<int, EmailTemplateComponent *> m_sections;
};

} // namespace settings
