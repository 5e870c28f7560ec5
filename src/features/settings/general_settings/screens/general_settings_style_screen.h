#pragma once

#include <functional>
#include <memory>

#include "components/icons.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"

class CustomListTileList;
class DialogService;
class QCheckBox;
class QLabel;
struct Shop;

namespace settings {

class ColorChoiceRow;
class StyleBloc;

// "Anzeige / Styles": the shop-wide display switches and the label and cost-estimate styles. A saved
// shop is handed to `onSaved` at once (StoreBloc takes it), before any live update arrives.
class GeneralSettingsStyleScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    GeneralSettingsStyleScreen(StyleBloc &bloc, std::shared_ptr<DialogService> dialogs,
                               std::function<void(const Shop &)> onSaved, QWidget *parent = nullptr);

    void save();

private:
    void render();
    void onState();
    void addStyleChoices();
    QCheckBox *addSwitchRow(const QString &title, const QString &heading, const QString &description,
                            const QString &name, bool detail, IconKind icon, std::function<void(bool)> changed);

    StyleBloc &m_bloc;
    std::function<void(const Shop &)> m_onSaved;
    QCheckBox *m_repeat = nullptr;
    QCheckBox *m_publicHistory = nullptr;
    QCheckBox *m_reducedColor = nullptr;
    QCheckBox *m_storagePlaces = nullptr;
    QCheckBox *m_billing = nullptr;
    QCheckBox *m_customerId = nullptr;
    QCheckBox *m_noPin = nullptr;
    ColorChoiceRow *m_repeatColor = nullptr;
    CustomListTileList *m_labelStyle = nullptr;
    CustomListTileList *m_kvaStyle = nullptr;
    QLabel *m_labelPreview = nullptr;
    QLabel *m_kvaPreview = nullptr;
};

} // namespace settings
