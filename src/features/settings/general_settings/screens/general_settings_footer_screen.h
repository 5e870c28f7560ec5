#pragma once

#include <memory>

#include <QList>

#include "features/settings/general_settings/blocs/shop_settings_save.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"

class CustomTextField;
class DialogService;
class QGridLayout;
class QToolButton;
class QVBoxLayout;

namespace settings {

class FooterBloc;

// "Fußzeilen": the notices printed in the footer of job sheets and cost estimates, each with its rule
// (always, or for chosen devices or repair errors) edited in the rules dialog.
class GeneralSettingsFooterScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    GeneralSettingsFooterScreen(FooterBloc &bloc, std::shared_ptr<DialogService> dialogs, CurrentShopSource currentShop,
                                bool mobileMode, QWidget *parent = nullptr);

    void save();
    QList<CustomTextField *> messageFields() const { return m_fields; }
    QList<QToolButton *> ruleTiles() const { return m_ruleTiles; }

private:
    void render();
    void onState();
    void rebuildRows();

    FooterBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    CurrentShopSource m_currentShop;
    bool m_mobileMode = false;
    bool m_dialogOpen = false;
    QVBoxLayout *m_rows = nullptr;
    QList<QWidget *> m_rowWidgets;
    QList<CustomTextField *> m_fields;
    QList<QToolButton *> m_ruleTiles;
};

} // namespace settings
