#include "features/settings/general_settings/screens/general_settings_kva_screen.h"

#include <QCheckBox>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "components/field_table.h"
#include "components/form_fields.h"
#include "core/utils/german_number.h"
#include "features/settings/general_settings/blocs/kva_bloc.h"
#include "features/settings/general_settings/screens/settings_switch_row.h"

namespace settings {

GeneralSettingsKVAScreen::GeneralSettingsKVAScreen(KVABloc &bloc, QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Kostenvoranschlag-Einstellungen"), parent)
    , m_bloc(bloc)
    , m_draft(fieldTable(), bloc.state().shop)
{
    setObjectName(QStringLiteral("generalSettingsKvaScreen"));
    // The fee is read as German input, so "1.234,50" is 1234.5; unreadable input is refused by the field.
    addFields({{.label = QStringLiteral("KVA Hinweis"),
                .objectName = QStringLiteral("kvaFooterField"),
                .keyboardType = CustomKeyboardType::multiline,
                .required = true,
                .description = QStringLiteral(
                    "Hier können Sie den Text bearbeiten, der unten auf Kostenvoranschlägen abgebildet wird."),
                .maxLength = 1000,
                .bind = m_draft.bind(&Shop::kvaFooter)},
               {.label = QStringLiteral("Preis für abgelehnten KVA (in €)"),
                .objectName = QStringLiteral("kvaCostField"),
                .keyboardType = CustomKeyboardType::decimal,
                .amount = true,
                .required = true,
                .description = QStringLiteral("Hier können Sie die Überprüfungspauschale festlegen, die Sie für einen "
                                              "KVA verlangen möchten, falls dieser abgelehnt wird."),
                .bind = m_draft.bind([](const Shop &shop) { return formatDecimal(shop.kvaCost); },
                                     [](Shop &shop, const QString &text) {
                                         shop.kvaCost = parseGermanNumber(text).value_or(shop.kvaCost);
                                     })}});

    m_advanced = addSettingsSwitchRow(
        form(), {.title = QStringLiteral("Erweiterte Kostenvoranschläge"),
                 .description = QStringLiteral("Ist diese Option aktiviert, können für jeden Kostenvoranschlag mehrere "
                                               "notwendige Positionen angegeben werden (ähnlich wie die optionalen "
                                               "Positionen)"),
                 .objectName = QStringLiteral("advancedKvaSwitch"),
                 .icon = IconKind::receipt});
    connect(m_advanced, &QCheckBox::toggled, this, [this](bool on) { m_bloc.add(KVAEvent::SetAdvancedKva{on}); });
    finishForm();

    m_advanced->setChecked(m_bloc.state().advancedKva);

    followHolder(this, m_bloc, &GeneralSettingsKVAScreen::onState, &GeneralSettingsKVAScreen::save);
}

void GeneralSettingsKVAScreen::onState()
{
    const KVAState &state = m_bloc.state();
    showSwitches({{m_advanced, state.advancedKva}});
    showSaving(state, QStringLiteral("Kostenvoranschlag-Einstellungen"), QStringLiteral("der"),
               QStringLiteral("die Kostenvoranschlag-Einstellungen wurden erfolgreich gespeichert"));
}

void GeneralSettingsKVAScreen::save()
{
    if (const std::optional<Shop> typed = m_draft.read())
        m_bloc.add(
            KVAEvent::EditKVA{buildKvaShop(m_bloc.state(), m_bloc.newestShop(), typed->kvaFooter, typed->kvaCost)});
}

} // namespace settings
