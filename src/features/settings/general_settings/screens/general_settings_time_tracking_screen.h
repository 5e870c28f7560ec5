#pragma once

#include <memory>

#include <QCoro/QCoroTask>

#include "components/field_table.h"
#include "features/settings/general_settings/screens/settings_page_frame.h"
#include "scheduled_work_repository/models/time_tracking_settings.h"

class CustomListTile;
class CustomTextField;
class DialogService;
class QCheckBox;
class QLabel;

namespace settings {

class TimeTrackingSettingsBloc;

// "Zeiterfassungs-Einstellungen": stamping in the app, automatic approvals, GPS, pauses, the legal
// minimum break and the terminal's exit PIN. Stores the time-tracking record, not the shop.
class GeneralSettingsTimeTrackingScreen : public SettingsPageFrame {
    Q_OBJECT

public:
    GeneralSettingsTimeTrackingScreen(TimeTrackingSettingsBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                      QWidget *parent = nullptr);

    void save();
    QCoro::Task<void> setTerminalPin();

private:
    void onState();
    void buildRadiusField();
    void buildTerminalPinTile();
    void buildPauseLimitField();
    void render();
    // A switch row whose toggling sends the settings with `field` changed.
    QCheckBox *addSwitch(const QString &heading, const QString &description, const QString &title, const QString &name,
                         bool TimeTrackingSettings::*field, QWidget **tile = nullptr);

    TimeTrackingSettingsBloc &m_bloc;
    std::shared_ptr<DialogService> m_dialogs;
    // The settings the two number fields show and write; the holder's settings are the truth.
    RecordDraft<TimeTrackingSettings> m_draft;
    QCheckBox *m_app = nullptr;
    QCheckBox *m_manual = nullptr;
    QCheckBox *m_gps = nullptr;
    CustomTextField *m_radius = nullptr;
    QWidget *m_gpsApprovalTile = nullptr;
    QCheckBox *m_gpsApproval = nullptr;
    QCheckBox *m_terminal = nullptr;
    QLabel *m_pinState = nullptr;
    QCheckBox *m_pauses = nullptr;
    CustomTextField *m_pauseLimit = nullptr;
    QCheckBox *m_legalBreaks = nullptr;
};

} // namespace settings
