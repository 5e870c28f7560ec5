#pragma once

#include <memory>

#include "components/field_table.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"
#include "shop_repository/models/shop.h"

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
    RecordDraft<Shop> m_draft{fieldTable()};
    CustomTextField *m_name = nullptr;
    CustomTextField *m_jobCount = nullptr;
    QCheckBox *m_vatFree = nullptr;
    ColorChoiceRow *m_primary = nullptr;
    ColorChoiceRow *m_secondary = nullptr;
};

} // namespace settings
