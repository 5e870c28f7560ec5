#include "features/settings/general_settings/screens/general_settings_kiosk_settings_screen.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_text_field.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "features/settings/general_settings/blocs/kiosk_settings_bloc.h"
#include "features/settings/general_settings/screens/settings_switch_row.h"

namespace settings {

GeneralSettingsKioskSettingsScreen::GeneralSettingsKioskSettingsScreen(KioskSettingsBloc &bloc, QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Kioskmode-Einstellungen"), parent)
    , m_bloc(bloc)
    , m_draft(fieldTable(), bloc.state().shop.shopDetails)
{
    setObjectName(QStringLiteral("generalSettingsKioskSettingsScreen"));
    const Shop &shop = m_bloc.state().shop;

    // The PIN is a secret: password echo with an explicit reveal.
    addFields({{.label = QStringLiteral("Kioskmode PIN"),
                .objectName = QStringLiteral("kioskPinField"),
                .keep = &m_pin,
                .keyboardType = CustomKeyboardType::integer,
                .required = shop.shopDetails.has_value(),
                .obscureText = true,
                .revealToggle = true,
                .description = QStringLiteral("Dieser PIN wird benötigt, um den lokalen Kioskmode zu verlassen, um "
                                              "zu verhindern, dass Kunden auf Ihre Daten zugreifen können"),
                .validator = [this]() -> std::optional<QString> {
                    if (!m_bloc.state().shop.shopDetails || parseKioskPin(m_pin->text()))
                        return std::nullopt;
                    return QStringLiteral("Bitte eine PIN aus höchstens neun Ziffern eingeben");
                },
                .bind = m_draft.bind([](const ShopDetails &details) { return QString::number(details.kioskPin); },
                                     [](ShopDetails &details, const QString &text) {
                                         details.kioskPin = parseKioskPin(text).value_or(0);
                                     })},
               {.label = QStringLiteral("Kioskmode E-Mail-Adresse"),
                .objectName = QStringLiteral("kioskEmailField"),
                .keep = &m_email,
                .description = QStringLiteral(
                    "Wenn ein neuer Auftrag über den Kioskmode angelegt wird, wird automatisch eine E-Mail "
                    "Benachrichtigung an die angegebene Adresse gesendet. Außerdem werden an diese E-Mail-Adresse "
                    "Benachrichtigungen über Sperrcodeänderungen durch den Kunden gesendet. Ist keine E-Mail-Adresse "
                    "angegeben, wird auch keine Benachrichtigung versendet."),
                .bind = m_draft.bindAlways(&ShopDetails::kioskNotificationEmail)}});
    if (!shop.shopDetails) {
        m_pin->setFieldEnabled(false);
        m_email->setFieldEnabled(false);
        form()->addWidget(formExplanation(shopWithoutDetailsText));
    }

    form()->addSpacing(15);
    m_external = addSettingsSwitchRow(
        form(), {.title = QStringLiteral("Externen Kioskmode aktivieren"),
                 .heading = QStringLiteral("Externer Kioskmode"),
                 .description =
                     QStringLiteral("Ist diese Option aktiviert, können Aufträge vom Kunden online angelegt werden."),
                 .objectName = QStringLiteral("externalKioskSwitch"),
                 .icon = IconKind::network});
    m_copyLink = new ContainerIconButton({.text = QStringLiteral("Link kopieren"),
                                          .tooltip = QStringLiteral("Über diesen Link kann\nauf den externen "
                                                                    "Kioskmode\nzugegriffen werden"),
                                          .icon = IconKind::network});
    m_copyLink->setObjectName(QStringLiteral("copyKioskLinkButton"));
    connect(m_copyLink, &QAbstractButton::clicked, this, &GeneralSettingsKioskSettingsScreen::copyLink);
    form()->addWidget(m_copyLink, 0, Qt::AlignLeft);

    form()->addSpacing(15);
    m_prices = addSettingsSwitchRow(
        form(), {.title = QStringLiteral("Preise anzeigen"),
                 .heading = QStringLiteral("Preise im Kioskmode"),
                 .description = QStringLiteral(
                     "Ist diese Option aktiviert, werden im Kioskmode die für Geräte festgelegte Reparaturpreise "
                     "angezeigt.\nDiese Option setzt aber voraus, dass Sie die Reparaturpreise regelmäßig überprüfen "
                     "bzw. anpassen, da Kunden sonst unter Umständen falsche Preise angezeigt werden könnten."),
                 .objectName = QStringLiteral("showPricesSwitch"),
                 .icon = IconKind::euro});
    form()->addSpacing(15);
    m_forcePin = addSettingsSwitchRow(
        form(), {.title = QStringLiteral("Passwort / PIN als Pflichtfeld"),
                 .heading = QStringLiteral("Passwort / PIN als Pflichtfeld"),
                 .description = QStringLiteral(
                     "Ist diese Option aktiviert, sind Kunden dazu verpflichtet ein Passwort / PIN im Kioskmode "
                     "einzugeben, um weiter zu kommen. Sollten Sie keines festgelegt haben, müssten Sie in diesem Fall "
                     "dann einen Platzhalter eingeben."),
                 .objectName = QStringLiteral("forcePinSwitch"),
                 .icon = IconKind::info});
    finishForm();

    const KioskSettingsState &state = m_bloc.state();
    m_external->setChecked(state.enableExternalKiosk);
    m_prices->setChecked(state.showPrices);
    m_forcePin->setChecked(state.forcePin);
    connect(m_external, &QCheckBox::toggled, this,
            [this](bool on) { m_bloc.add(KioskSettingsEvent::ChangeEnableKiosk{on}); });
    connect(m_prices, &QCheckBox::toggled, this,
            [this](bool on) { m_bloc.add(KioskSettingsEvent::ChangeShowPrices{on}); });
    connect(m_forcePin, &QCheckBox::toggled, this,
            [this](bool on) { m_bloc.add(KioskSettingsEvent::ChangeForcePin{on}); });

    followHolder(this, m_bloc, &GeneralSettingsKioskSettingsScreen::onState, &GeneralSettingsKioskSettingsScreen::save);
}

void GeneralSettingsKioskSettingsScreen::onState()
{
    const KioskSettingsState &state = m_bloc.state();
    showSwitches({{m_external, state.enableExternalKiosk}, {m_prices, state.showPrices}, {m_forcePin, state.forcePin}});
    showSaving(state, QStringLiteral("Kioskmode-Einstellungen"), QStringLiteral("der"),
               QStringLiteral("die Kioskmode-Einstellungen wurden erfolgreich gespeichert"));
}

void GeneralSettingsKioskSettingsScreen::copyLink()
{
    QGuiApplication::clipboard()->setText(kioskPublicLink(m_bloc.newestShop().shopNumber));
    generateCustomFlushBar(this, QStringLiteral("Der Link wurde kopiert."), QStringLiteral("Kopiert"))->show();
}

void GeneralSettingsKioskSettingsScreen::save()
{
    const std::optional<ShopDetails> typed = m_draft.read();
    if (!typed)
        return;
    m_bloc.add(KioskSettingsEvent::EditKioskSettings{
        buildKioskSettingsShop(m_bloc.state(), m_bloc.newestShop(), typed->kioskPin, *typed->kioskNotificationEmail)});
}

} // namespace settings
