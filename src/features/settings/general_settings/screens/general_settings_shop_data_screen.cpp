#include "features/settings/general_settings/screens/general_settings_shop_data_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "components/form_fields.h"
#include "features/settings/general_settings/blocs/shop_data_bloc.h"
#include "features/settings/general_settings/screens/color_choice_row.h"
#include "features/settings/general_settings/screens/settings_switch_row.h"

namespace settings {

GeneralSettingsShopDataScreen::GeneralSettingsShopDataScreen(ShopDataBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                                             QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Shop-Daten"), parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("generalSettingsShopDataScreen"));
    const auto shopNameCheck = [this]() -> std::optional<QString> {
        if (isValidShopName(m_name->text()))
            return std::nullopt;
        return QStringLiteral("Der Name enthält ungültige Zeichen. Gültige Zeichen sind: a-z A-Z 0-9 - _ @ ' und "
                              "Leerzeichen");
    };
    using Kind = CustomKeyboardType;
    // No test of the telephone number's form: shops write their numbers in many ways.
    addFields(
        form(),
        {
            {.label = QStringLiteral("Shop-Name"),
             .objectName = QStringLiteral("shopNameField"),
             .keep = &m_name,
             .required = true,
             .validator = shopNameCheck},
            {.label = QStringLiteral("Straße und Hausnummer"),
             .objectName = QStringLiteral("streetField"),
             .keep = &m_street,
             .required = true},
            {.label = QStringLiteral("Postleitzahl"),
             .objectName = QStringLiteral("plzField"),
             .keep = &m_plz,
             .keyboard = Kind::integer,
             .required = true},
            {.label = QStringLiteral("Ort"),
             .objectName = QStringLiteral("cityField"),
             .keep = &m_city,
             .required = true},
            {.label = QStringLiteral("Telefonnummer"),
             .objectName = QStringLiteral("telephoneField"),
             .keep = &m_telephone,
             .required = true},
            {.label = QStringLiteral("E-Mail"),
             .objectName = QStringLiteral("emailField"),
             .keep = &m_email,
             .keyboard = Kind::email,
             .required = true},
            {.label = QStringLiteral("Website"), .objectName = QStringLiteral("websiteField"), .keep = &m_url},
            {.label = QStringLiteral("Steuernummer"),
             .objectName = QStringLiteral("taxNumberField"),
             .keep = &m_vatNumber},
            {.label = QStringLiteral("Anzahl externer Aufträge"),
             .objectName = QStringLiteral("jobCountField"),
             .keep = &m_jobCount,
             .keyboard = Kind::integer,
             .description = QStringLiteral(
                 "geben Sie hier die Anzahl an Aufträgen an, die Sie ca. durchgeführt haben, bevor Sie zu Morvantis "
                 "gewechselt haben.\nMit dieser Information kann auf dem Fernseher-Modus die korrekte Zahl an "
                 "Gesamtaufträgen angezeigt werden")},
        });
    if (!m_bloc.state().shop.shopDetails) {
        m_jobCount->setFieldEnabled(false);
        form()->addWidget(formExplanation(shopWithoutDetailsText));
    }

    form()->addSpacing(15);
    form()->addWidget(new QLabel(QStringLiteral("Kleinunternehmer:")));
    m_vatFree = new QCheckBox(QStringLiteral("Kleinunternehmer"));
    m_vatFree->setObjectName(QStringLiteral("vatFreeCheckBox"));
    connect(m_vatFree, &QCheckBox::toggled, this,
            [this](bool checked) { m_bloc.add(ShopDataEvent::ChangeVatFree{checked}); });
    form()->addWidget(m_vatFree);

    form()->addSpacing(15);
    form()->addWidget(new QLabel(QStringLiteral("Appfarbe:")));
    m_primary = new ColorChoiceRow({.pickerTitle = QStringLiteral("Appfarbe:"),
                                    .tooltip = QStringLiteral("Hauptfarbe auswählen"),
                                    .resetColor = 0xFF4042E2,
                                    .namePrefix = QStringLiteral("primaryColor")},
                                   dialogs);
    connect(m_primary, &ColorChoiceRow::colorChosen, this,
            [this](quint32 color) { m_bloc.add(ShopDataEvent::ChangePrimary{color}); });
    form()->addWidget(m_primary);
    form()->addWidget(new QLabel(QStringLiteral("Sekundärfarbe:")));
    m_secondary = new ColorChoiceRow({.pickerTitle = QStringLiteral("Sekundärfarbe:"),
                                      .tooltip = QStringLiteral("Sekundärfarbe auswählen"),
                                      .resetColor = 0xFFE73A60,
                                      .namePrefix = QStringLiteral("secondaryColor")},
                                     dialogs);
    connect(m_secondary, &ColorChoiceRow::colorChosen, this,
            [this](quint32 color) { m_bloc.add(ShopDataEvent::ChangeSecondary{color}); });
    form()->addWidget(m_secondary);
    finishForm();

    followHolder(this, m_bloc, &GeneralSettingsShopDataScreen::onState, &GeneralSettingsShopDataScreen::save);
    render();
}

void GeneralSettingsShopDataScreen::render()
{
    const ShopDataState &state = m_bloc.state();
    if (state.status == ShopDataStatus::initial) {
        const Shop &shop = state.shop;
        m_name->setText(shop.name);
        m_street->setText(shop.street);
        m_plz->setText(shop.plz);
        m_city->setText(shop.city);
        m_telephone->setText(shop.telephoneNumber);
        m_email->setText(shop.email);
        m_url->setText(shop.url.value_or(QString()));
        m_vatNumber->setText(shop.vatNumber);
        m_jobCount->setText(shop.shopDetails ? QString::number(shop.shopDetails->jobOffset) : QString());
    }
    showSwitches({{m_vatFree, state.vatFree}});
    m_primary->setColor(state.primary);
    m_secondary->setColor(state.secondary);
    setBusy(state.status == ShopDataStatus::loading);
}

void GeneralSettingsShopDataScreen::onState()
{
    render();
    const ShopDataState &state = m_bloc.state();
    showSaveOutcome(state, QStringLiteral("Shop-Daten"), QStringLiteral("der"),
                    QStringLiteral("die Shop-Daten wurden erfolgreich gespeichert"));
}

void GeneralSettingsShopDataScreen::save()
{
    if (!validateForm(formWidget()))
        return;
    const ShopDataTexts texts{.name = m_name->text(),
                              .street = m_street->text(),
                              .plz = m_plz->text(),
                              .city = m_city->text(),
                              .telephoneNumber = m_telephone->text(),
                              .email = m_email->text(),
                              .url = m_url->text(),
                              .vatNumber = m_vatNumber->text(),
                              .jobCount = m_jobCount->text()};
    m_bloc.add(ShopDataEvent::EditShopData{buildShopDataShop(m_bloc.state(), m_bloc.newestShop(), texts)});
}

} // namespace settings
