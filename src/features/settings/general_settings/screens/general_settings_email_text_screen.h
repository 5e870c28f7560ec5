#pragma once

#include <QMap>

#include "features/settings/general_settings/screens/settings_page_frame.h"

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
    CustomTextField *m_bcc = nullptr;
    CustomTextField *m_replyTo = nullptr;
    CustomTextField *m_signature = nullptr;
    QMap<int, EmailTemplateComponent *> m_sections;
};

} // namespace settings
