#include "features/settings/general_settings/screens/general_settings_checklist_screen.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "components/custom_text_field.h"
#include "features/settings/general_settings/blocs/checklist_bloc.h"
#include "features/settings/general_settings/screens/dotted_add_button.h"

namespace settings {

namespace {

QStringList checklistScreenIds(const QList<ChecklistItem> &items)
{
    QStringList ids;
    for (const ChecklistItem &item : items)
        ids << item.checklistItemId();
    return ids;
}

} // namespace

GeneralSettingsChecklistScreen::GeneralSettingsChecklistScreen(ChecklistBloc &bloc, QWidget *parent)
    : SettingsPageFrame(QStringLiteral("Checklisten-Template"), parent)
    , m_bloc(bloc)
{
    setObjectName(QStringLiteral("generalSettingsChecklistScreen"));
    form()->addWidget(formExplanation(
        QStringLiteral("Hier können Sie die Kriterien festlegen, die bei der Eingangs- / Ausgangsprüfung überprüft "
                       "werden sollen.\nIm Auftrag können Sie dann für jedes Kriterium zwischen \"Funktionsfähig\", "
                       "\"Nicht Funktionsfähig\" und \"Nicht überprüft\" wählen.")));
    m_rows = new QWidget();
    auto *rows = new QVBoxLayout(m_rows);
    rows->setContentsMargins(0, 0, 0, 0);
    form()->addWidget(m_rows);
    m_add = new DottedAddButton();
    m_add->setObjectName(QStringLiteral("addCriterionButton"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { m_bloc.add(ChecklistEvent::AddElement{}); });
    form()->addSpacing(10);
    form()->addWidget(m_add);
    finishForm();

    followHolder(this, m_bloc, &GeneralSettingsChecklistScreen::onState, &GeneralSettingsChecklistScreen::save);
    rebuildRows();
}

void GeneralSettingsChecklistScreen::rebuildRows()
{
    qDeleteAll(m_fields);
    m_fields.clear();
    const QList<ChecklistItem> &items = m_bloc.state().checklistItems;
    m_shownIds = checklistScreenIds(items);
    for (int i = 0; i < items.size(); ++i) {
        CustomTextField::Options options;
        options.showLabel = false;
        options.topSpacing = 5;
        auto *field = new CustomTextField(options);
        field->setObjectName(QStringLiteral("criterionField%1").arg(i));
        field->setText(items[i].criteria());
        field->setSuffix(removeRowButton({.objectName = QStringLiteral("removeCriterionButton%1").arg(i)}, this,
                                         [this, i] { m_bloc.add(ChecklistEvent::RemoveElement{i}); }));
        connect(field, &CustomTextField::finished, this, [this, i, field] {
            if (field->text() != m_bloc.state().checklistItems.value(i).criteria())
                m_bloc.add(ChecklistEvent::ChangeText{i, field->text()});
        });
        m_rows->layout()->addWidget(field);
        m_fields << field;
    }
}

void GeneralSettingsChecklistScreen::onState()
{
    const ChecklistState &state = m_bloc.state();
    // Rows are rebuilt when criteria come or go or the backend gave them ids, not on a text change.
    if (checklistScreenIds(state.checklistItems) != m_shownIds)
        rebuildRows();
    showSaving(state, QStringLiteral("Checklisten-Templates"), QStringLiteral("des"),
               QStringLiteral("das Checklisten-Template wurde erfolgreich gespeichert"));
}

void GeneralSettingsChecklistScreen::save()
{
    // Rows still being edited are taken first, as leaving their field would.
    for (int i = 0; i < m_fields.size(); ++i) {
        if (m_fields[i]->text() != m_bloc.state().checklistItems.value(i).criteria())
            m_bloc.add(ChecklistEvent::ChangeText{i, m_fields[i]->text()});
    }
    if (!validateForm(formWidget()))
        return;
    m_bloc.add(ChecklistEvent::EditChecklist{});
}

} // namespace settings
