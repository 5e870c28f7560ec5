#include "features/settings/general_settings/screens/general_settings_invoice_settings_screen.h"

#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "components/form_fields.h"
#include "features/settings/general_settings/blocs/invoice_settings_bloc.h"

namespace settings {

GeneralSettingsInvoiceSettingsScreen::GeneralSettingsInvoiceSettingsScreen(InvoiceSettingsBloc &bloc, QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Rechnungs-Einstellungen"), parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("generalSettingsInvoiceSettingsScreen"));
    addFields(form(),
              {{.label = QStringLiteral("Rechnungshinweis"),
                .objectName = QStringLiteral("invoiceTextField"),
                .keep = &m_text,
                .keyboard = CustomKeyboardType::multiline,
                .required = true,
                .description = QStringLiteral(
                    "Hier können Sie den Text bearbeiten, der unten auf Rechnungen abgebildet wird.\nVerfügbare "
                    "Platzhalter: {rechnungsnummer}, {anrede}, {vorname}, {nachname}"),
                .maxLength = 1000}});
    // Filled once: the page has no change events, so the field keeps the typed text from here on.
    m_text->setText(m_bloc.state().shop.invoiceText);
    finishForm();

    followHolder(this, m_bloc, &GeneralSettingsInvoiceSettingsScreen::onState,
                 &GeneralSettingsInvoiceSettingsScreen::save);
}

void GeneralSettingsInvoiceSettingsScreen::onState()
{
    const InvoiceSettingsState &state = m_bloc.state();
    showSaving(state, QStringLiteral("Rechnungs-Einstellungen"), QStringLiteral("der"),
               QStringLiteral("die Rechnungs-Einstellungen wurden erfolgreich gespeichert"));
}

void GeneralSettingsInvoiceSettingsScreen::save()
{
    if (!validateForm(formWidget()))
        return;
    m_bloc.add(
        InvoiceSettingsEvent::EditInvoiceSettings{buildInvoiceSettingsShop(m_bloc.newestShop(), m_text->text())});
}

} // namespace settings
