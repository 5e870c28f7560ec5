#include "features/settings/screens/local_settings_screen.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/form_heading.h"
#include "components/header_buttons.h"
#include "components/icons.h"
#include "components/loading_overlay.h"
#include "components/page_scroll_area.h"
#include "components/style.h"
#include "components/theme.h"
#include "components/theme_redraw.h"
#include "navigation/home/home_bloc.h"

using namespace home;

namespace settings {

namespace {

const char *const localSettingsSunDrawing =
    R"(<circle cx="12" cy="12" r="4"/><path d="M12 2.5v2.5M12 19v2.5M2.5 12H5M19 12h2.5M5.3 5.3l1.8 1.8M16.9 16.9l1.8 1.8M5.3 18.7l1.8-1.8M16.9 7.1l1.8-1.8"/>)";
const char *const localSettingsMoonDrawing = R"(<path d="M20 14.5A8 8 0 1 1 9.5 4a6.5 6.5 0 0 0 10.5 10.5z"/>)";

QCheckBox *localSettingsSwitch(const QString &name, QWidget *parent)
{
    auto *box = new QCheckBox(parent);
    box->setObjectName(name);
    return box;
}

QHBoxLayout *localSettingsRow(const QString &text, QWidget *trailing, QWidget *parent)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *label = new QLabel(text, parent);
    label->setFont(scaledFont(parent->font(), 1.15, QFont::DemiBold));
    row->addWidget(label);
    row->addWidget(trailing);
    row->addStretch();
    return row;
}

} // namespace

LocalSettingsScreen::LocalSettingsScreen(LocalSettingsBloc &bloc, HomeBloc &homeBloc, bool isAdmin,
                                         std::function<void(bool)> changeLightness, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_homeBloc(homeBloc)
    , m_changeLightness(std::move(changeLightness))
{
    setObjectName(QStringLiteral("localSettingsScreen"));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = framelessScrollArea(this, QString());
    outer->addWidget(scroll);
    auto *content = new QWidget;
    scroll->setWidget(content);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(16);

    auto *top = new QHBoxLayout;
    QToolButton *back = pageBackButton(content);
    connect(back, &QToolButton::clicked, this, [this] {
        leaveAfterConfirmation(this, [this] { m_homeBloc.add(HomeChangeMenu{.status = HomeStatus::settings}); });
    });
    top->addWidget(back);
    top->addWidget(formHeading(QStringLiteral("Lokale Einstellungen"),
                               {.scale = 2.0, .objectName = QStringLiteral("headingLabel")}, content),
                   1);
    column->addLayout(top);

    auto *form = new QWidget(content);
    form->setMaximumWidth(700);
    auto *fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(16);
    m_fields->add(fields, {{.label = QStringLiteral("Unterschriftenpad (Nummer)"),
                            .objectName = QStringLiteral("keypadNumberField"),
                            .keep = &m_padNumber,
                            .required = true,
                            .description = QStringLiteral(
                                "Diese Nummer bestimmt an welches, als Unterschriftenpad genutztes Gerät, das "
                                "aktuelle Gerät die Unterschrifts- bzw. Codeanfragen schickt.\nUm ein "
                                "Unterschriftenpad zu \"koppeln\" müssen an dieser Stelle sowohl auf dem "
                                "Unterschriftenpad als auch auf dem aktuellen Gerät die gleiche Zahl stehen."),
                            // Pads are numbered from 1: any other text would send this workstation's requests nowhere.
                            .validator = [this]() -> std::optional<QString> {
                                if (LocalSettingsBloc::readPadNumber(m_padNumber->text()))
                                    return std::nullopt;
                                return QStringLiteral("Bitte eine ganze Zahl ab 1 eingeben");
                            },
                            .bind = m_draft.bind(&LocalSettingsState::keypadNumber)}});

    auto *mode = new QWidget(form);
    auto *modeRow = new QHBoxLayout(mode);
    modeRow->setContentsMargins(0, 0, 0, 0);
    m_darkMode = localSettingsSwitch(QStringLiteral("darkModeSwitch"), mode);
    m_modeLabel = new QLabel(mode);
    m_modeLabel->setObjectName(QStringLiteral("modeIconLabel"));
    // Saving switches the theme under the page, after the page drew the icon for the saved state.
    (new ThemeRedraw(m_modeLabel, [this] { drawModeIcon(); }))->drawn();
    modeRow->addWidget(m_darkMode);
    modeRow->addWidget(m_modeLabel);
    fields->addLayout(localSettingsRow(QStringLiteral("Light / Darkmode:"), mode, form));
    connect(m_darkMode, &QCheckBox::toggled, this, [this](bool on) { m_bloc.add(ChangeValue{.darkMode = on}); });

    m_workerStatistics = localSettingsSwitch(QStringLiteral("workerStatisticsSwitch"), form);
    if (isAdmin)
        fields->addLayout(
            localSettingsRow(QStringLiteral("Mitarbeiterstatistiken anzeigen:"), m_workerStatistics, form));
    else
        m_workerStatistics->hide();
    connect(m_workerStatistics, &QCheckBox::toggled, this,
            [this](bool on) { m_bloc.add(ChangeValue{.showWorkerStatistics = on}); });

    m_predictedRevenue = localSettingsSwitch(QStringLiteral("predictedRevenueSwitch"), form);
    fields->addLayout(localSettingsRow(QStringLiteral("Voraussichtlichen Umsatz anzeigen:"), m_predictedRevenue, form));
    connect(m_predictedRevenue, &QCheckBox::toggled, this,
            [this](bool on) { m_bloc.add(ChangeValue{.showPredictedRevenue = on}); });

    fields->addSpacing(10);
    m_saveButton = new ContainerIconButton(
        {.text = QStringLiteral("Lokale Einstellungen"), .saveIcon = true, .saveSuffix = true}, form);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(m_saveButton, &ContainerIconButton::clicked, this, &LocalSettingsScreen::save);
    fields->addWidget(m_saveButton, 0, Qt::AlignLeft);
    column->addWidget(form);
    column->addStretch();
    new FormChangeTracker(form);

    connect(&m_bloc, &BlocBase::stateChanged, this, &LocalSettingsScreen::onState);
    m_shown = m_bloc.state();
    onState();
}

void LocalSettingsScreen::save()
{
    if (!m_fields->validate())
        return;
    const LocalSettingsState &state = m_bloc.state();
    m_bloc.add(SaveLocalSettings{.keypadNumber = *LocalSettingsBloc::readPadNumber(m_padNumber->text()),
                                 .darkMode = state.darkMode,
                                 .showWorkerStatistics = state.showWorkerStatistics,
                                 .showPredictedRevenue = state.showPredictedRevenue});
}

void LocalSettingsScreen::onState()
{
    const LocalSettingsState previous = m_shown;
    const LocalSettingsState &state = m_bloc.state();
    m_shown = state;

    if (state.status == LocalSettingsStatus::initial || state.status == LocalSettingsStatus::saved)
        m_draft.load(state);
    for (auto [box, value] :
         {std::pair{m_darkMode, state.darkMode}, std::pair{m_workerStatistics, state.showWorkerStatistics},
          std::pair{m_predictedRevenue, state.showPredictedRevenue}}) {
        const QSignalBlocker quiet(box);
        box->setChecked(value);
    }
    drawModeIcon();

    const bool loading = state.status == LocalSettingsStatus::loading;
    m_saveButton->setEnabled(!loading);
    updateLoadingOverlay(m_overlay, this, loading);

    if (state.status == previous.status && state.message == previous.message)
        return;
    if (state.status == LocalSettingsStatus::error) {
        QString text = QStringLiteral("beim ") +
                       (state.errorLoading.value_or(true) ? QStringLiteral("laden") : QStringLiteral("speichern")) +
                       QStringLiteral(" der lokalen Einstellungen ist ein Fehler aufgetreten ");
        if (state.message)
            text += u'(' + *state.message + u')';
        generateCustomFlushBar(this, text, QStringLiteral("Fehler"), true)->show();
    } else if (state.status == LocalSettingsStatus::saved) {
        if (auto *changes = findChild<FormChangeTracker *>())
            changes->markSaved();
        if (m_changeLightness)
            m_changeLightness(state.darkMode);
        generateCustomFlushBar(this, QStringLiteral("die lokalen Einstellungen wurden erfolgreich gespeichert"),
                               QStringLiteral("Gespeichert"))
            ->show();
    }
}

void LocalSettingsScreen::drawModeIcon()
{
    m_modeLabel->setPixmap(
        lineDrawingPixmap(m_bloc.state().darkMode ? localSettingsMoonDrawing : localSettingsSunDrawing,
                          themeColors().onSurface, 22, devicePixelRatioF()));
}

bool LocalSettingsScreen::hasUnsavedChanges() const
{
    const auto *changes = findChild<FormChangeTracker *>();
    return changes && changes->hasChanges();
}

} // namespace settings
