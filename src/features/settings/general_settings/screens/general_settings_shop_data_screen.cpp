#include "features/settings/general_settings/screens/general_settings_shop_data_screen.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

#include "components/field_table.h"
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
    addFields({
        {.label = QStringLiteral("Shop-Name"),
         .objectName = QStringLiteral("shopNameField"),
         .keep = &m_name,
         .required = true,
         .validator = shopNameCheck,
         .bind = m_draft.bind(&Shop::name)},
        {.label = QStringLiteral("Straße und Hausnummer"),
         .objectName = QStringLiteral("streetField"),
         .required = true,
         .bind = m_draft.bind(&Shop::street)},
        {.label = QStringLiteral("Postleitzahl"),
         .objectName = QStringLiteral("plzField"),
         .keyboardType = Kind::integer,
         .required = true,
         .bind = m_draft.bind(&Shop::plz)},
        {.label = QStringLiteral("Ort"),
         .objectName = QStringLiteral("cityField"),
         .required = true,
         .bind = m_draft.bind(&Shop::city)},
        {.label = QStringLiteral("Telefonnummer"),
         .objectName = QStringLiteral("telephoneField"),
         .required = true,
         .bind = m_draft.bind(&Shop::telephoneNumber)},
        {.label = QStringLiteral("E-Mail"),
         .objectName = QStringLiteral("emailField"),
         .keyboardType = Kind::email,
         .required = true,
         .bind = m_draft.bind(&Shop::email)},
        {.label = QStringLiteral("Website"),
         .objectName = QStringLiteral("websiteField"),
         .bind = m_draft.bindAlways(&Shop::url)},
        {.label = QStringLiteral("Steuernummer"),
         .objectName = QStringLiteral("taxNumberField"),
         .bind = m_draft.bind(&Shop::vatNumber)},
        {.label = QStringLiteral("Anzahl externer Aufträge"),
         .objectName = QStringLiteral("jobCountField"),
         .keep = &m_jobCount,
         .keyboardType = Kind::integer,
         .description = QStringLiteral(
             "geben Sie hier die Anzahl an Aufträgen an, die Sie ca. durchgeführt haben, bevor Sie zu Morvantis "
             "gewechselt haben.\nMit dieser Information kann auf dem Fernseher-Modus die korrekte Zahl an "
             "Gesamtaufträgen angezeigt werden"),
         // No number is 0; a shop without details shows and keeps none.
         .bind = m_draft.bind(
             [](const Shop &shop) {
                 return shop.shopDetails ? QString::number(shop.shopDetails->jobOffset) : QString();
             },
             [](Shop &shop, const QString &text) {
                 if (shop.shopDetails)
                     shop.shopDetails->jobOffset = text.toInt();
             })},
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
    if (state.status == ShopDataStatus::initial)
        m_draft.load(state.shop);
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
    if (const std::optional<Shop> typed = m_draft.read())
        m_bloc.add(ShopDataEvent::EditShopData{buildShopDataShop(m_bloc.state(), m_bloc.newestShop(), *typed)});
}

} // namespace settings
