#include "features/settings/general_settings/screens/general_settings_maintenance_settings_screen.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "features/settings/general_settings/blocs/maintenance_settings_bloc.h"
#include "features/settings/general_settings/screens/settings_switch_row.h"

namespace settings {

GeneralSettingsMaintenanceSettingsScreen::GeneralSettingsMaintenanceSettingsScreen(MaintenanceSettingsBloc &bloc,
                                                                                   QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Wartungs-Einstellungen"), parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("generalSettingsMaintenanceSettingsScreen"));
    m_enabled = addSettingsSwitchRow(
        form(),
        {.title = QStringLiteral("Wartungen aktivieren"),
         .heading = QStringLiteral("Wartungen aktivieren: "),
         .description = QStringLiteral("Aktivieren Sie dieses Feature, wenn Sie Geräte reparieren, die von Zeit "
                                       "zu Zeit eine Wartung benötigen, und erinnern Sie Ihre Kunden so immer "
                                       "an eine anstehende Wartung."),
         .objectName = QStringLiteral("maintenanceSwitch"),
         .icon = IconKind::update});
    m_enabled->setChecked(m_bloc.state().enableMaintenance);
    if (!m_bloc.state().shop.shopDetails) {
        m_enabled->setEnabled(false);
        form()->addWidget(formExplanation(shopWithoutDetailsText));
    }
    connect(m_enabled, &QCheckBox::toggled, this,
            [this](bool on) { m_bloc.add(MaintenanceSettingsEvent::ChangeMaintenaceEnabled{on}); });
    finishForm();

    followHolder(this, m_bloc, &GeneralSettingsMaintenanceSettingsScreen::onState,
                 &GeneralSettingsMaintenanceSettingsScreen::save);
}

void GeneralSettingsMaintenanceSettingsScreen::onState()
{
    const MaintenanceSettingsState &state = m_bloc.state();
    showSwitches({{m_enabled, state.enableMaintenance}});
    showSaving(state, QStringLiteral("Wartungs-Einstellungen"), QStringLiteral("der"),
               QStringLiteral("die Wartungs-Einstellungen wurden erfolgreich gespeichert"));
}

void GeneralSettingsMaintenanceSettingsScreen::save()
{
    if (!validateForm(formWidget()))
        return;
    m_bloc.add(
        MaintenanceSettingsEvent::EditMaintenanceSettings{buildMaintenanceShop(m_bloc.state(), m_bloc.newestShop())});
}

} // namespace settings
