#include "features/settings/general_settings/screens/general_settings_tax_screen.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/german_number.h"
#include "features/settings/general_settings/blocs/tax_bloc.h"
#include "features/settings/general_settings/screens/dotted_add_button.h"

namespace settings {

GeneralSettingsTaxScreen::GeneralSettingsTaxScreen(TaxBloc &bloc, QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Steuersätze"), parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("generalSettingsTaxScreen"));
    form()->addWidget(new QLabel(QStringLiteral("Hier können Sie mögliche Steuersätze auswählen, die beim Anlegen von "
                                                "Produkten und Rechnungen ausgewählt werden können")));
    auto *rows = new QWidget();
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(0, 0, 0, 0);
    form()->addWidget(rows);
    form()->addSpacing(10);
    auto *add = new DottedAddButton();
    add->setObjectName(QStringLiteral("addTaxButton"));
    connect(add, &QAbstractButton::clicked, this, [this] { m_bloc.add(TaxEvent::AddElement{}); });
    form()->addWidget(add);
    finishForm();
    followHolder(this, m_bloc, &GeneralSettingsTaxScreen::onState, &GeneralSettingsTaxScreen::save);
    render();
}

void GeneralSettingsTaxScreen::rebuildRows()
{
    for (CustomTextField *field : m_fields)
        field->deleteLater();
    m_fields.clear();
    const int count = int(m_bloc.state().taxItems.size());
    for (int index = 0; index < count; ++index) {
        CustomTextField::Options options;
        options.keyboardType = CustomKeyboardType::decimal;
        options.showLabel = false;
        options.topSpacing = 8;
        auto *field = new CustomTextField(options);
        field->setObjectName(QStringLiteral("taxRate%1Field").arg(index));
        field->setSuffix(removeRowButton({.objectName = QStringLiteral("removeTax%1Button").arg(index),
                                          .colour = themeColors().error,
                                          .iconSize = 22,
                                          .pointingCursor = true},
                                         this, [this, index] { m_bloc.add(TaxEvent::RemoveElement{index}); }));
        connect(field, &CustomTextField::finished, this, [this, index] { commit(index); });
        m_rows->addWidget(field);
        m_fields << field;
    }
}

void GeneralSettingsTaxScreen::commit(int index)
{
    if (index >= m_fields.size())
        return;
    CustomTextField *field = m_fields[index];
    const QString text = field->text().trimmed();
    if (text.isEmpty())
        return;
    const std::optional<double> rate = parseGermanNumber(text);
    if (!rate) {
        field->validate(); // shows "Bitte eine gültige Dezimalzahl eingeben"
        return;
    }
    m_bloc.add(TaxEvent::EditElement{index, *rate});
    // Taken: the field shows the rate as the state holds it, even while it keeps the focus.
    if (index < m_fields.size() && index < m_bloc.state().taxItems.size())
        m_fields[index]->setText(formatDecimal(m_bloc.state().taxItems[index].taxRate));
}

void GeneralSettingsTaxScreen::render()
{
    const TaxState &state = m_bloc.state();
    if (m_fields.size() != state.taxItems.size())
        rebuildRows();
    for (int i = 0; i < m_fields.size(); ++i) {
        // A field the user is typing into keeps the text until its editing ends.
        if (!m_fields[i]->inputHasFocus())
            m_fields[i]->setText(formatDecimal(state.taxItems[i].taxRate));
    }
    setBusy(state.status == TaxStatus::loading);
}

void GeneralSettingsTaxScreen::onState()
{
    render();
    const TaxState &state = m_bloc.state();
    showSaveOutcome(state, QStringLiteral("Steuersätze"), QStringLiteral("der"),
                    QStringLiteral("die Steuersätze wurden erfolgreich gespeichert"));
}

void GeneralSettingsTaxScreen::save()
{
    // The field being edited is taken first, as a tap outside it would.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->inputHasFocus())
            commit(i);
    }
    if (!validateForm(formWidget()))
        return;
    m_bloc.add(TaxEvent::EditTax{});
}

} // namespace settings
