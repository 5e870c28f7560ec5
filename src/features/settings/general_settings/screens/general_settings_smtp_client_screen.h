#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "features/settings/general_settings/blocs/shop_settings_save.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"

class ContainerIconButton;
class CustomTextField;
class DialogService;
class QCheckBox;
class QToolButton;

namespace settings {

class SMTPBloc;

// "SMTP-Client": the shop's own mail server, tested with a mail to the shop before it is stored.
class GeneralSettingsSMTPClientScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    GeneralSettingsSMTPClientScreen(SMTPBloc &bloc, CurrentShopSource currentShop,
                                    std::shared_ptr<DialogService> dialogs, QWidget *parent = nullptr);

    void save();
    void test();
    QCoro::Task<void> remove();

private:
    void onState();
    void render();
    Shop shopToSave() const;

    SMTPBloc &m_bloc;
    CurrentShopSource m_currentShop;
    std::shared_ptr<DialogService> m_dialogs;
    bool m_removing = false;
    QToolButton *m_delete = nullptr;
    CustomTextField *m_username = nullptr;
    CustomTextField *m_sender = nullptr;
    CustomTextField *m_password = nullptr;
    CustomTextField *m_host = nullptr;
    CustomTextField *m_port = nullptr;
    QCheckBox *m_ssl = nullptr;
    ContainerIconButton *m_test = nullptr;
};

} // namespace settings
