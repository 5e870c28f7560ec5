#pragma once

#include <functional>

#include <QWidget>

#include "components/field_table.h"
#include "components/unsaved_changes.h"
#include "features/settings/blocs/local_settings_bloc.h"

class ContainerIconButton;
class CustomTextField;
namespace home {
class HomeBloc;
}
class LoadingOverlay;
class QCheckBox;
class QLabel;

namespace settings {

// "Lokale Einstellungen": this workstation's signature-pad number, light or dark mode and the dashboard
// switches. The worker statistics switch is offered to administrators only; saving keeps its value.
class LocalSettingsScreen : public QWidget, public UnsavedChangesSource {
    Q_OBJECT

public:
    // Whether the user changed an input since the page opened or the settings were saved.
    bool hasUnsavedChanges() const override;
    // `changeLightness` switches the program's theme; called once a save has been stored.
    LocalSettingsScreen(LocalSettingsBloc &bloc, home::HomeBloc &homeBloc, bool isAdmin,
                        std::function<void(bool darkMode)> changeLightness, QWidget *parent = nullptr);

    // Validates the form and sends the save; nothing is sent while the pad number is refused.
    void save();

private:
    void onState();
    // The sun or the moon, in the theme's text colour.
    void drawModeIcon();

    LocalSettingsBloc &m_bloc;
    home::HomeBloc &m_homeBloc;
    std::function<void(bool)> m_changeLightness;
    LocalSettingsState m_shown;
    FieldTable *m_fields = new FieldTable(this);
    // The settings the pad number field shows, filled when they are read and after a save.
    RecordDraft<LocalSettingsState> m_draft{m_fields};
    CustomTextField *m_padNumber = nullptr;
    QCheckBox *m_darkMode = nullptr;
    QLabel *m_modeLabel = nullptr;
    QCheckBox *m_workerStatistics = nullptr;
    QCheckBox *m_predictedRevenue = nullptr;
    ContainerIconButton *m_saveButton = nullptr;
    LoadingOverlay *m_overlay = nullptr;
};

} // namespace settings
