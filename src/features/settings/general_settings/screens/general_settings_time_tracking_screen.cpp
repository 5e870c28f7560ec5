#include "features/settings/general_settings/screens/general_settings_time_tracking_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "components/custom_list_tile.h"
#include "components/custom_text_field.h"
#include "components/field_table.h"
#include "components/form_fields.h"
#include "features/settings/general_settings/blocs/time_tracking_settings_bloc.h"
#include "features/settings/general_settings/screens/settings_switch_row.h"
#include "features/time_terminal/dialogs/terminal_pin_dialog.h"

using namespace time_terminal;

namespace settings {

namespace {

const QString timeTrackingApprovalNote =
    QStringLiteral("Eine Zeit wird nur automatisch freigegeben, wenn dies für die Methode beim Ein- und beim "
                   "Ausstempeln aktiviert ist.");

} // namespace

QCheckBox *GeneralSettingsTimeTrackingScreen::addSwitch(const QString &heading, const QString &description,
                                                        const QString &title, const QString &name,
                                                        bool TimeTrackingSettings::*field, QWidget **tile)
{
    auto *toggle = new QCheckBox();
    toggle->setObjectName(name);
    auto *row = new CustomListTile({.icon = IconKind::update,
                                    .title = title,
                                    .heading = heading,
                                    .description = description,
                                    .trailingIsSwitch = true},
                                   toggle);
    connect(row, &CustomListTile::tapped, toggle, [toggle] { toggle->toggle(); });
    connect(toggle, &QCheckBox::toggled, this, [this, field](bool on) {
        TimeTrackingSettings settings = m_bloc.state().settings;
        settings.*field = on;
        m_bloc.add(TimeTrackingSettingsEvent::ChangeTimeTrackingSettings{settings});
    });
    form()->addSpacing(10);
    form()->addWidget(row);
    if (tile)
        *tile = row;
    return toggle;
}

GeneralSettingsTimeTrackingScreen::GeneralSettingsTimeTrackingScreen(TimeTrackingSettingsBloc &bloc,
                                                                     std::shared_ptr<DialogService> dialogs,
                                                                     QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Zeiterfassungs-Einstellungen"), parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
    , m_draft(fieldTable(), bloc.state().settings)
{
    setObjectName(QStringLiteral("generalSettingsTimeTrackingScreen"));
    m_app =
        addSwitch(QStringLiteral("Stempeln in der App"),
                  QStringLiteral("Ist diese Option deaktiviert, können Mitarbeiter in der Stundora-App nicht mehr "
                                 "ein- und ausstempeln oder Pausen starten, sondern nur am Stempel-Terminal "
                                 "(Self-Check-In). Schichten, die laufende Zeit, Verlauf, Vertrag und Anträge sehen "
                                 "sie weiterhin."),
                  QStringLiteral("Stempeln in der Stundora-App erlauben"), QStringLiteral("appStampingSwitch"),
                  &TimeTrackingSettings::appStampingEnabled);
    m_manual = addSwitch(QStringLiteral("Manuelle Einträge"),
                         QStringLiteral("Ist diese Option aktiviert, müssen von Mitarbeitern in der Stundora-App "
                                        "gestempelte oder nachgetragene Zeiten nicht geprüft werden."),
                         QStringLiteral("Manuelle Einträge automatisch freigeben"),
                         QStringLiteral("autoApproveManualSwitch"), &TimeTrackingSettings::autoApproveManualEntries);
    m_gps = addSwitch(
        QStringLiteral("GPS"),
        QStringLiteral("Ist diese Option aktiviert, sendet die Stundora-App beim Ein- und Ausstempeln den "
                       "Standort. Liegt er im Umkreis einer Filiale, gilt die Zeit als per GPS bestätigt. "
                       "Sonst wird manuell gestempelt. Standorte der Mitarbeiter werden nicht "
                       "gespeichert."),
        QStringLiteral("GPS-Stempeln an der Filiale"), QStringLiteral("gpsSwitch"), &TimeTrackingSettings::gpsEnabled);
    buildRadiusField();
    m_gpsApproval =
        addSwitch(QStringLiteral("GPS-Einträge"),
                  QStringLiteral("Ist diese Option aktiviert, müssen per Standort gestempelte Zeiten nicht "
                                 "geprüft werden.\n") +
                      timeTrackingApprovalNote,
                  QStringLiteral("GPS-Einträge automatisch freigeben"), QStringLiteral("autoApproveGpsSwitch"),
                  &TimeTrackingSettings::autoApproveGpsEntries, &m_gpsApprovalTile);
    m_terminal =
        addSwitch(QStringLiteral("Stempel-Terminal"),
                  QStringLiteral("Ist diese Option aktiviert, müssen am Stempel-Terminal gestempelte Zeiten "
                                 "nicht geprüft werden.\n") +
                      timeTrackingApprovalNote,
                  QStringLiteral("Self-Check-In-Einträge automatisch freigeben"),
                  QStringLiteral("autoApproveTerminalSwitch"), &TimeTrackingSettings::autoApproveTerminalEntries);

    buildTerminalPinTile();
    m_pauses = addSwitch(QStringLiteral("Pausen"),
                         QStringLiteral("Ist diese Option aktiviert, können Mitarbeiter in der Stundora-App Pausen "
                                        "starten und beenden. Pausen zählen nicht als Arbeitszeit."),
                         QStringLiteral("Pausen erlauben"), QStringLiteral("pausesSwitch"),
                         &TimeTrackingSettings::pausesEnabled);
    buildPauseLimitField();
    m_legalBreaks =
        addSwitch(QStringLiteral("Gesetzliche Mindestpause"),
                  QStringLiteral(
                      "Ist diese Option aktiviert, wird die gesetzliche Mindestpause nach §4 ArbZG berücksichtigt: Bei "
                      "mehr als 6 Std. Arbeitszeit sind 30 Min., bei mehr als 9 Std. 45 Min. Pause vorgeschrieben.\n"
                      "Fehlende Pausenzeit wird automatisch von der Arbeitszeit abgezogen."),
                  QStringLiteral("Gesetzliche Mindestpause automatisch abziehen"), QStringLiteral("legalBreaksSwitch"),
                  &TimeTrackingSettings::deductLegalBreaks);
    finishForm();

    // The holder keeps the settings as they are typed, over what the switches changed.
    connect(fieldTable(), &FieldTable::edited, this, [this] {
        m_draft.record() = m_bloc.state().settings;
        m_bloc.add(TimeTrackingSettingsEvent::ChangeTimeTrackingSettings{m_draft.typed()});
    });
    followHolder(this, m_bloc, &GeneralSettingsTimeTrackingScreen::onState, &GeneralSettingsTimeTrackingScreen::save);
    render();
}

void GeneralSettingsTimeTrackingScreen::buildRadiusField()
{
    // A text that is no number yet leaves the radius as it was.
    addFields({{.label = QStringLiteral("Umkreis um die Filiale (Meter)"),
                .objectName = QStringLiteral("gpsRadiusField"),
                .keep = &m_radius,
                .keyboardType = CustomKeyboardType::integer,
                .required = true,
                .description = QStringLiteral("Empfohlen: 100–200 m. Die Koordinaten der Filialen werden "
                                              "unter Einstellungen › Filialen gepflegt."),
                .validator = [this]() -> std::optional<QString> {
                    if (parseGpsRadius(m_radius->text()))
                        return std::nullopt;
                    return QStringLiteral("Bitte eine ganze Zahl zwischen 10 und 5000 eingeben");
                },
                .bind = m_draft.bind(
                    [](const TimeTrackingSettings &settings) { return QString::number(settings.gpsRadiusMeters); },
                    [](TimeTrackingSettings &settings, const QString &text) {
                        bool readable = false;
                        const int value = text.trimmed().toInt(&readable);
                        if (readable)
                            settings.gpsRadiusMeters = value;
                    })}});
}

void GeneralSettingsTimeTrackingScreen::buildTerminalPinTile()
{
    form()->addSpacing(10);
    form()->addWidget(formExplanation(
        QStringLiteral("Mit diesem PIN wird das Stempel-Terminal verlassen oder dessen Filiale geändert. Er ist "
                       "unabhängig vom Kioskmode-PIN und kann nur von Admins festgelegt werden.")));
    auto *trailing = new QWidget();
    auto *trailingRow = new QHBoxLayout(trailing);
    trailingRow->setContentsMargins(0, 0, 0, 0);
    m_pinState = new QLabel();
    m_pinState->setObjectName(QStringLiteral("terminalPinStateLabel"));
    auto *arrow = new QLabel();
    arrow->setPixmap(kitPixmap(IconKind::chevronRight, QColor(0x9E, 0x9E, 0x9E), 20, devicePixelRatioF()));
    trailingRow->addWidget(m_pinState);
    trailingRow->addWidget(arrow);
    auto *pinTile = new CustomListTile({.icon = IconKind::settings, .title = QStringLiteral("Terminal-PIN")}, trailing);
    pinTile->setObjectName(QStringLiteral("terminalPinTile"));
    connect(pinTile, &CustomListTile::tapped, this, [this] { setTerminalPin(); });
    form()->addWidget(pinTile);
}

void GeneralSettingsTimeTrackingScreen::buildPauseLimitField()
{
    // Empty is no limit; a text that is no number yet leaves the limit as it was (the save refuses it).
    addFields(
        {{.label = QStringLiteral("Maximale Pausenzeit pro Tag (Minuten)"),
          .objectName = QStringLiteral("pauseLimitField"),
          .keep = &m_pauseLimit,
          .keyboardType = CustomKeyboardType::integer,
          .description = QStringLiteral("Leer lassen für unbegrenzt. Kann pro Arbeitsvertrag überschrieben werden. "
                                        "Wird das Limit überschritten, muss die Arbeitszeit freigegeben werden."),
          .validator = [this]() -> std::optional<QString> {
              if (m_pauseLimit->text().trimmed().isEmpty() || parsePauseLimit(m_pauseLimit->text()))
                  return std::nullopt;
              return QStringLiteral("Bitte eine ganze Zahl (0 oder mehr) eingeben");
          },
          .bind = m_draft.bind(
              [](const TimeTrackingSettings &settings) {
                  return settings.maxPauseMinutesPerDay ? QString::number(*settings.maxPauseMinutesPerDay) : QString();
              },
              [](TimeTrackingSettings &settings, const QString &text) {
                  const QString trimmed = text.trimmed();
                  bool readable = false;
                  const int value = trimmed.toInt(&readable);
                  if (trimmed.isEmpty())
                      settings.maxPauseMinutesPerDay = std::nullopt;
                  else if (readable)
                      settings.maxPauseMinutesPerDay = value;
              })}});
}

void GeneralSettingsTimeTrackingScreen::render()
{
    const TimeTrackingSettingsState &state = m_bloc.state();
    const TimeTrackingSettings &settings = state.settings;
    showSwitches({{m_app, settings.appStampingEnabled},
                  {m_manual, settings.autoApproveManualEntries},
                  {m_gps, settings.gpsEnabled},
                  {m_gpsApproval, settings.autoApproveGpsEntries},
                  {m_terminal, settings.autoApproveTerminalEntries},
                  {m_pauses, settings.pausesEnabled},
                  {m_legalBreaks, settings.deductLegalBreaks}});
    m_radius->setVisible(settings.gpsEnabled);
    m_gpsApprovalTile->setVisible(settings.gpsEnabled);
    m_pauseLimit->setVisible(settings.pausesEnabled);
    m_pinState->setText(settings.hasTerminalExitPin ? QStringLiteral("Festgelegt")
                                                    : QStringLiteral("Nicht festgelegt"));
    setBusy(state.status == TimeTrackingSettingsStatus::initial || state.status == TimeTrackingSettingsStatus::loading);
}

void GeneralSettingsTimeTrackingScreen::onState()
{
    render();
    const TimeTrackingSettingsState &state = m_bloc.state();
    const bool saved = state.status == TimeTrackingSettingsStatus::saved;
    if (saved || state.status == TimeTrackingSettingsStatus::loaded) {
        const TimeTrackingSettings &settings = state.settings;
        const QString pauseText = m_pauseLimit->text().trimmed();
        const std::optional<int> shownPause =
            pauseText.isEmpty() ? std::nullopt : std::optional<int>(pauseText.toInt());
        if (shownPause != settings.maxPauseMinutesPerDay || (!pauseText.isEmpty() && !parsePauseLimit(pauseText)))
            m_pauseLimit->setText(settings.maxPauseMinutesPerDay ? QString::number(*settings.maxPauseMinutesPerDay)
                                                                 : QString());
        const QString radiusText = m_radius->text().trimmed();
        bool readable = false;
        const int shownRadius = radiusText.toInt(&readable);
        if ((saved || !radiusText.isEmpty()) && (!readable || shownRadius != settings.gpsRadiusMeters))
            m_radius->setText(QString::number(settings.gpsRadiusMeters));
    }
    showSaveOutcome(state, QStringLiteral("Zeiterfassungs-Einstellungen"), QStringLiteral("der"),
                    QStringLiteral("die Zeiterfassungs-Einstellungen wurden erfolgreich gespeichert"));
}

void GeneralSettingsTimeTrackingScreen::save()
{
    if (!fieldTable()->validate())
        return;
    m_bloc.add(TimeTrackingSettingsEvent::SaveTimeTrackingSettings{});
}

QCoro::Task<void> GeneralSettingsTimeTrackingScreen::setTerminalPin()
{
    QPointer<GeneralSettingsTimeTrackingScreen> self(this);
    std::shared_ptr<DialogService> dialogs = m_dialogs;
    // Named locals: GCC 12 may destroy temporaries of an awaited call twice.
    TerminalPinDialog::Config config = TerminalPinDialog::exitPinConfig();
    const std::optional<QString> pin = co_await showTerminalPinDialog(this, *dialogs, std::move(config));
    if (!self || !pin)
        co_return;
    self->m_bloc.add(TimeTrackingSettingsEvent::SetTerminalExitPin{*pin});
}

} // namespace settings
