#include "features/settings/general_settings/screens/general_settings_style_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "components/custom_list_tile.h"
#include "features/settings/general_settings/blocs/style_bloc.h"
#include "features/settings/general_settings/screens/color_choice_row.h"
#include "features/settings/general_settings/screens/settings_switch_row.h"

namespace settings {

namespace {

QString labelPreviewTooltip(int labelStyle)
{
    const QString picture = labelStyle == 2 ? QStringLiteral(":/general_settings/label_style_2.svg")
                                            : QStringLiteral(":/general_settings/label_style_1.svg");
    return QStringLiteral("<b>Etiketten Style %1:</b><br><img src=\"%2\" width=\"300\">").arg(labelStyle).arg(picture);
}

QString kvaPreviewTooltip(int kvaStyle)
{
    const QString options =
        kvaStyle == 2
            ? QStringLiteral("Der Kunde kann zwischen 2 Optionen auswählen<br>(Reparatur ausführen, Gerät unrepariert "
                             "zurück)")
            : QStringLiteral("Der Kunde kann zwischen 3 Optionen auswählen<br>(Reparatur ausführen, Gerät unrepariert "
                             "zurück, Gerät entsorgen)");
    const QString picture = kvaStyle == 2 ? QStringLiteral(":/general_settings/kva_style_2.svg")
                                          : QStringLiteral(":/general_settings/kva_style_1.svg");
    return QStringLiteral("<b>Kostenvoranschlag Style %1:</b><br><span style=\"color:grey\">%2</span><br>"
                          "<img src=\"%3\" width=\"300\">")
        .arg(kvaStyle)
        .arg(options, picture);
}

QLabel *stylePreviewLabel(const QString &name)
{
    auto *label = new QLabel(QStringLiteral("<u>Vorschau</u>"));
    label->setObjectName(name);
    label->setCursor(Qt::WhatsThisCursor);
    return label;
}

} // namespace

GeneralSettingsStyleScreen::GeneralSettingsStyleScreen(StyleBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                                       std::function<void(const Shop &)> onSaved, QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Anzeige / Styles"), parent)
    , m_bloc(bloc)
    , m_onSaved(std::move(onSaved))
{
    setObjectName(QStringLiteral("generalSettingsStyleScreen"));
    if (!m_bloc.state().hasDetails)
        form()->addWidget(formExplanation(shopWithoutDetailsText));

    m_repeat = addSwitchRow(
        QStringLiteral("Wiedervorlage anzeigen"), QStringLiteral("Wiedervorlage: "),
        QStringLiteral("Ist die Wiedervorlage aktiviert, werden Aufträge in der Übersicht, wenn sich der Status "
                       "innerhalb einer bestimmten Zeit nicht ändert, blau markiert.\nDie Zeit, nach der ein Auftrag "
                       "markiert wird, kann für jeden Status separat eingestellt werden."),
        QStringLiteral("repeatTimeSwitch"), true, IconKind::update,
        [this](bool on) { m_bloc.add(StyleEvent::ChangeRepeatTime{on}); });
    form()->addWidget(new QLabel(QStringLiteral("Farbe:")));
    m_repeatColor = new ColorChoiceRow({.pickerTitle = QStringLiteral("Wiedervorlage Farbe:"),
                                        .tooltip = QStringLiteral("Farbe auswählen"),
                                        .resetColor = 0xFF2196F3,
                                        .namePrefix = QStringLiteral("repeatColor")},
                                       dialogs);
    m_repeatColor->setEnabled(m_bloc.state().hasDetails);
    connect(m_repeatColor, &ColorChoiceRow::colorChosen, this,
            [this](quint32 color) { m_bloc.add(StyleEvent::ChangeRepeatColor{color}); });
    form()->addWidget(m_repeatColor);
    form()->addSpacing(10);
    m_publicHistory = addSwitchRow(
        QStringLiteral("Historie standardmäßig öffentlich"), QStringLiteral("Historie standardmäßig öffentlich: "),
        QStringLiteral("Ist diese Option aktiviert, werden von Hand erstellte Historieneinträge standardmäßig als "
                       "öffentlich erstellt."),
        QStringLiteral("publicHistorySwitch"), true, IconKind::visibilityOff,
        [this](bool on) { m_bloc.add(StyleEvent::ChangeDefaultToPublicHistory{on}); });
    m_reducedColor =
        addSwitchRow(QStringLiteral("Reduzierte Farben"), QStringLiteral("Reduzierte Farben: "),
                     QStringLiteral("Ist diese Option aktiviert, werden einige Komponenten grau statt bunt angezeigt."),
                     QStringLiteral("reducedColorSwitch"), true, IconKind::settings,
                     [this](bool on) { m_bloc.add(StyleEvent::ChangeReducedColor{on}); });
    m_storagePlaces = addSwitchRow(
        QStringLiteral("Lagerfächer verwenden"), QStringLiteral("Lagerfächer verwenden: "),
        QStringLiteral("Ist diese Option aktiviert, kann jeder Auftrag einem Lagerfach zugeordnet werden.\nNutzen Sie "
                       "das Lagerfachsystem nicht in Ihrem Ablauf, können Sie das Feature ausblenden."),
        QStringLiteral("storagePlacesSwitch"), true, IconKind::inventory,
        [this](bool on) { m_bloc.add(StyleEvent::ChangeStoragePlaces{on}); });
    m_billing = addSwitchRow(
        QStringLiteral("Abrechnungsstatus verwenden"), QStringLiteral("Abrechnungsstatus verwenden: "),
        QStringLiteral("Ist diese Option aktiviert, zeigt die Auftragsübersicht, ob ein Auftrag offen (rot), "
                       "berechnet (gelb) oder abgerechnet (grün) ist. Rechnungen und Kassenzahlungen setzen den Status "
                       "automatisch, im Auftrag lässt er sich auch von Hand setzen."),
        QStringLiteral("billingStatusSwitch"), true, IconKind::receipt,
        [this](bool on) { m_bloc.add(StyleEvent::ChangeUseBillingStatus{on}); });
    m_customerId = addSwitchRow(
        QStringLiteral("Ausweis Art / Nummer bei Kunden verwenden"),
        QStringLiteral("Ausweis Art / Nummer bei Kunden verwenden: "),
        QStringLiteral("Ist diese Option aktiviert, können bei einem Kunden ein Ausweistyp und eine Ausweisnummer "
                       "hinterlegt werden.\nDiese werden beim Anlegen eines Ankaufs automatisch vorausgefüllt."),
        QStringLiteral("customerIdSwitch"), true, IconKind::people,
        [this](bool on) { m_bloc.add(StyleEvent::ChangeEnableCustomerIdFields{on}); });
    m_noPin = addSwitchRow(
        QStringLiteral("„Code nicht angeben“ Option"), QStringLiteral("„Code nicht angeben“ Option: "),
        QStringLiteral("Ist diese Option aktiviert, haben Kunden auf dem Unterschriftenpad die Möglichkeit Ihren Code "
                       "nicht anzugeben."),
        QStringLiteral("noPinSwitch"), false, IconKind::info,
        [this](bool on) { m_bloc.add(StyleEvent::ChangeEnableNoCode{on}); });

    addStyleChoices();
    finishForm();

    followHolder(this, m_bloc, &GeneralSettingsStyleScreen::onState, &GeneralSettingsStyleScreen::save);
    render();
}

// The label and the cost estimate each come in two styles, chosen from a list with the chosen one
// pictured below it.
void GeneralSettingsStyleScreen::addStyleChoices()
{
    m_labelStyle = new CustomListTileList(
        {.entries = {QStringLiteral("Etikett Style 1"), QStringLiteral("Etikett Style 2")},
         .selectedValue = m_bloc.state().labelStyle,
         .heading = QStringLiteral("Etiketten Style: "),
         .description = QStringLiteral(
             "Mit dieser Option kann zwischen den zwei verschiedenen Etiketten Styles gewechselt werden."),
         .firstValue = 1});
    m_labelStyle->setObjectName(QStringLiteral("labelStyleList"));
    m_labelStyle->setEnabled(m_bloc.state().hasDetails);
    connect(m_labelStyle, &CustomListTileList::valueChosen, this,
            [this](int value) { m_bloc.add(StyleEvent::ChangeEtikettStyle{value}); });
    form()->addWidget(m_labelStyle);
    m_labelPreview = stylePreviewLabel(QStringLiteral("labelPreviewLabel"));
    form()->addWidget(m_labelPreview);
    form()->addSpacing(10);

    m_kvaStyle = new CustomListTileList(
        {.entries = {QStringLiteral("KVA Style 1"), QStringLiteral("KVA Style 2")},
         .selectedValue = m_bloc.state().kvaStyle,
         .heading = QStringLiteral("Kostenvoranschlag Style: "),
         .description = QStringLiteral(
             "Mit dieser Option kann zwischen den zwei verschiedenen Kostenvoranschlag Styles gewechselt werden."),
         .firstValue = 1});
    m_kvaStyle->setObjectName(QStringLiteral("kvaStyleList"));
    connect(m_kvaStyle, &CustomListTileList::valueChosen, this,
            [this](int value) { m_bloc.add(StyleEvent::ChangeKVAStyle{value}); });
    form()->addWidget(m_kvaStyle);
    m_kvaPreview = stylePreviewLabel(QStringLiteral("kvaPreviewLabel"));
    form()->addWidget(m_kvaPreview);
}

QCheckBox *GeneralSettingsStyleScreen::addSwitchRow(const QString &title, const QString &heading,
                                                    const QString &description, const QString &name, bool detail,
                                                    IconKind icon, std::function<void(bool)> changed)
{
    QCheckBox *toggle = addSettingsSwitchRow(
        form(), {.title = title, .heading = heading, .description = description, .objectName = name, .icon = icon});
    toggle->setEnabled(!detail || m_bloc.state().hasDetails);
    connect(toggle, &QCheckBox::toggled, this, std::move(changed));
    return toggle;
}

void GeneralSettingsStyleScreen::render()
{
    const StyleState &state = m_bloc.state();
    showSwitches({{m_repeat, state.showRepeatTime},
                  {m_publicHistory, state.defaultToPublicHistory},
                  {m_reducedColor, state.reducedColor},
                  {m_storagePlaces, state.useStoragePlaces},
                  {m_billing, state.useBillingStatus},
                  {m_customerId, state.enableCustomerIdFields},
                  {m_noPin, state.enableNoPin}});
    m_repeatColor->setColor(state.repeatColor);
    m_labelStyle->setSelectedValue(state.labelStyle);
    m_kvaStyle->setSelectedValue(state.kvaStyle);
    m_labelPreview->setToolTip(labelPreviewTooltip(state.labelStyle));
    m_kvaPreview->setToolTip(kvaPreviewTooltip(state.kvaStyle));
    setBusy(state.status == StyleStatus::loading);
}

void GeneralSettingsStyleScreen::onState()
{
    render();
    const StyleState &state = m_bloc.state();
    if (state.status == StyleStatus::saved && state.savedStore && m_onSaved)
        m_onSaved(*state.savedStore);
    showSaveOutcome(state, QStringLiteral("Anzeige / Style Einstellungen"), QStringLiteral("der"),
                    QStringLiteral("die Anzeige / Style Einstellungen wurden erfolgreich gespeichert"));
}

void GeneralSettingsStyleScreen::save()
{
    m_bloc.add(StyleEvent::EditStyle{buildStyleShop(m_bloc.state(), m_bloc.newestShop())});
}

} // namespace settings
