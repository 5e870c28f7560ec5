#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "components/field_table.h"
#include "features/settings/general_settings/blocs/shop_settings_save.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"
#include "shop_repository/models/shop_smtp.h"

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
    // The shop with the typed mail server; none while a field is invalid.
    std::optional<Shop> shopToSave();

    SMTPBloc &m_bloc;
    CurrentShopSource m_currentShop;
    std::shared_ptr<DialogService> m_dialogs;
    bool m_removing = false;
    QToolButton *m_delete = nullptr;
    RecordDraft<ShopSmtp> m_draft{fieldTable()};
    CustomTextField *m_port = nullptr;
    QCheckBox *m_ssl = nullptr;
    ContainerIconButton *m_test = nullptr;
};

} // namespace settings
