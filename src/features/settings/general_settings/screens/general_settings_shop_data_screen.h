#pragma once

#include <memory>

#include "features/settings/general_settings/screens/settings_page_frame.h"

class CustomTextField;
class DialogService;
class QCheckBox;

namespace settings {

class ColorChoiceRow;
class ShopDataBloc;

// "Shop-Daten": name, address, contact, tax number, the jobs done before the program, the small-business
// flag and the two app colours.
class GeneralSettingsShopDataScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    GeneralSettingsShopDataScreen(ShopDataBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                  QWidget *parent = nullptr);

    void save();

private:
    void render();
    void onState();

    ShopDataBloc &m_bloc;
    CustomTextField *m_name = nullptr;
    CustomTextField *m_street = nullptr;
    CustomTextField *m_plz = nullptr;
    CustomTextField *m_city = nullptr;
    CustomTextField *m_telephone = nullptr;
    CustomTextField *m_email = nullptr;
    CustomTextField *m_url = nullptr;
    CustomTextField *m_vatNumber = nullptr;
    CustomTextField *m_jobCount = nullptr;
    QCheckBox *m_vatFree = nullptr;
    ColorChoiceRow *m_primary = nullptr;
    ColorChoiceRow *m_secondary = nullptr;
};

} // namespace settings
