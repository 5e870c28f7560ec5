/*
 * Builds the form for creating or editing one extra field definition and hands the result to
 * ExtraFieldBloc. The constructor fills the widgets from the given definition or from a fresh one,
 * and the chosen domain and category decide which inputs are visible. On save, the typed texts,
 * combo boxes and flags are put together into one record. The dialog stays open afterwards and
 * watches the bloc's state, so that a further save refers to the stored definition. Closing is
 * only requested by a signal, which showEditExtraFieldDialog ties to the surrounding dialog.
 */
#include "features/settings/general_settings/dialogs/edit_extra_field_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/dialog_service.h"
#include "components/field_table.h"
#include "components/form_fields.h"
#include "components/style.h"
#include "features/settings/general_settings/blocs/extra_field_bloc.h"

namespace settings {

namespace {

struct ExtraFieldChoice {
    QString label;
    QString description;
};

// The order is part of the meaning: the position in this list is the combo box index, which
// extraFieldCategoryFromIndex and extraFieldCategoryIndex translate to and from a category. Moving
// or inserting an entry requires the same change there. The list is built on the first call and
// then shared.
const QList<ExtraFieldChoice> &extraFieldCategoryChoices()
{
    static const QList<ExtraFieldChoice> choices{
        {QStringLiteral("Text"),
         QStringLiteral("Ein einzeiliger Text, der für Notizen oder Beschreibungen verwendet werden kann.")},
        {QStringLiteral("Multiline"),
         QStringLiteral("Ein mehrzeiliger Text, der für Notizen oder Beschreibungen verwendet werden kann.")},
        {QStringLiteral("Select"),
         QStringLiteral("Ein Auswahlfeld bei dem aus vordefinierten Optionen gewählt werden kann.")},
        {QStringLiteral("Toggle"), QStringLiteral("Ein Feld welches zwischen zwei Zuständen (ja/nein) wechseln kann.")},
        {QStringLiteral("Geldbetrag"), QStringLiteral("Ein Feld welches Geldbeträge darstellt.")},
    };
    return choices;
}

// Returns the box only; callers reach the whole row through its parentWidget(). The box must
// therefore stay a direct child of the row, or hiding it would leave the explanation behind or
// hide too much.
QCheckBox *extraFieldCheckRow(QVBoxLayout *layout, const QString &text, const QString &description, const QString &name)
{
    // The box and its explanation in one row widget, shown and hidden together.
    auto *row = new QWidget();
    auto *rowLayout = new QVBoxLayout(row);
    rowLayout->setContentsMargins(0, 5, 0, 5);
    auto *box = new QCheckBox(text, row);
    box->setObjectName(name);
    rowLayout->addWidget(box);
    auto *hint = new QLabel(description, row);
    hint->setWordWrap(true);
    hint->setEnabled(false);
    rowLayout->addWidget(hint);
    layout->addWidget(row);
    return box;
}

} // namespace

EditExtraFieldDialog::EditExtraFieldDialog(ExtraFieldBloc &bloc, std::optional<ExtraField> field, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_edited(std::move(field))
{
    setObjectName(QStringLiteral("editExtraFieldDialogBody"));
    setMaximumWidth(500);
    const bool isNew = !m_edited;
    // A new definition starts in the job domain; its other values are the defaults of ExtraField.
    ExtraField fresh;
    fresh.domain = QStringLiteral("job");
    const ExtraField shown = m_edited.value_or(fresh);
    // Set before the rows are built, because buildCheckRows reads both members for the initial
    // ticks.
    m_printField = shown.printField;
    m_exportField = shown.exportField;

    auto *layout = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout();
    auto *title = new QLabel(QStringLiteral("Eigenes Feld ") +
                             (isNew ? QStringLiteral("erstellen") : QStringLiteral("bearbeiten")));
    title->setFont(scaledFont(title->font(), 1.6, QFont::Bold));
    titleRow->addWidget(title, 1);
    auto *closeIcon = new ContainerIconButton({.icon = IconKind::close, .small = true});
    closeIcon->setObjectName(QStringLiteral("closeIconButton"));
    connect(closeIcon, &QAbstractButton::clicked, this, &EditExtraFieldDialog::closeRequested);
    titleRow->addWidget(closeIcon);
    layout->addLayout(titleRow);
    auto *intro = new QLabel((isNew ? QStringLiteral("Erstellen") : QStringLiteral("Bearbeiten")) +
                             QStringLiteral(" Sie ein eigenes Feld und passen Sie es an Ihre Bedürfnisse an."));
    intro->setWordWrap(true);
    intro->setEnabled(false);
    layout->addWidget(intro);

    buildChoices(layout, shown, isNew);
    buildFields(layout);
    buildCheckRows(layout, shown);
    // Connected after all the build steps: setting the combo box indexes earlier would otherwise
    // call updateVisibility before m_options and the check boxes exist.
    connect(m_export, &QCheckBox::toggled, this, [this](bool on) { m_exportField = on; });
    connect(m_print, &QCheckBox::toggled, this, [this](bool on) { m_printField = on; });
    connect(m_domain, &QComboBox::currentIndexChanged, this, &EditExtraFieldDialog::updateVisibility);
    connect(m_category, &QComboBox::currentIndexChanged, this, &EditExtraFieldDialog::updateVisibility);

    auto *buttons = new QHBoxLayout();
    auto *saveButton = new ContainerIconButton({.saveIcon = true, .saveSuffix = true});
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &QAbstractButton::clicked, this, &EditExtraFieldDialog::save);
    auto *cancel = new ContainerIconButton(
        {.text = QStringLiteral("Abbrechen"), .icon = IconKind::cancel, .background = QColor(0xE5, 0x39, 0x35)});
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QAbstractButton::clicked, this, &EditExtraFieldDialog::closeRequested);
    buttons->addWidget(saveButton);
    buttons->addWidget(cancel);
    layout->addSpacing(20);
    layout->addLayout(buttons);

    // The bloc is held by reference and has to outlive this widget. Using this widget as receiver
    // ends the connection when it is destroyed.
    connect(&m_bloc, &BlocBase::stateChanged, this, &EditExtraFieldDialog::onState);
    // Nothing has signalled a change yet, so the first visibility is set by hand.
    updateVisibility();
    // Waits for the event loop, since the widget is not yet on screen during construction. With
    // this widget as context, the call is dropped if it is destroyed first.
    QTimer::singleShot(0, this, [this] { m_name->focusInput(); });
}

void EditExtraFieldDialog::buildChoices(QVBoxLayout *layout, const ExtraField &shown, bool isNew)
{
    m_domain = new QComboBox();
    m_domain->setObjectName(QStringLiteral("domainComboBox"));
    m_domain->setPlaceholderText(QStringLiteral("Bereich auswählen"));
    m_domain->addItem(QStringLiteral("Auftrag"), QStringLiteral("job"));
    // The tooltips are set by row number, so 0 and 1 must follow the order of the addItem calls;
    // domain() relies on the same order.
    m_domain->setItemData(0, QStringLiteral("Dieses Feld erscheint beim Erstellen und Bearbeiten von Aufträgen."),
                          Qt::ToolTipRole);
    m_domain->addItem(QStringLiteral("Ankauf"), QStringLiteral("bought_device"));
    m_domain->setItemData(1,
                          QStringLiteral("Dieses Feld erscheint beim Ankauf und Bearbeiten von angekauften Geräten."),
                          Qt::ToolTipRole);
    // Anything other than bought_device selects the first entry, so an unknown domain is shown,
    // and later saved, as job.
    m_domain->setCurrentIndex(shown.domain == QStringLiteral("bought_device") ? 1 : 0);
    // The domain of a stored definition stays: its values live with the records of that domain.
    m_domain->setEnabled(isNew);
    layout->addWidget(m_domain);

    m_category = new QComboBox();
    m_category->setObjectName(QStringLiteral("categoryComboBox"));
    m_category->setPlaceholderText(QStringLiteral("Kategorie auswählen"));
    for (int i = 0; i < extraFieldCategoryChoices().size(); ++i) {
        m_category->addItem(extraFieldCategoryChoices()[i].label, i);
        m_category->setItemData(i, extraFieldCategoryChoices()[i].description, Qt::ToolTipRole);
    }
    m_category->setCurrentIndex(extraFieldCategoryIndex(shown.category));
    layout->addWidget(m_category);
}

// The keep entries fill m_name and m_options, which the constructor and updateVisibility use
// afterwards. The bind entries link each text input to one member of the draft's ExtraField.
void EditExtraFieldDialog::buildFields(QVBoxLayout *layout)
{
    m_table->add(
        layout,
        {{.label = QStringLiteral("Bezeichnung"),
          .objectName = QStringLiteral("fieldNameField"),
          .keep = &m_name,
          .description =
              QStringLiteral("Wird die Bezeichnung des Feldes geändert, kann es vorkommen, dass Daten verloren gehen."),
          .bind = m_draft.bind(&ExtraField::fieldName)},
         {.label = QStringLiteral("Beschreibung"),
          .objectName = QStringLiteral("fieldDescriptionField"),
          .keyboardType = CustomKeyboardType::multiline,
          .bind = m_draft.bind(&ExtraField::description)},
         // Only a select field keeps its choices.
         {.label = QStringLiteral("Optionen (optional)"),
          .objectName = QStringLiteral("fieldOptionsField"),
          .keep = &m_options,
          .description = QStringLiteral("Geben Sie die Optionen für das Feld an, getrennt durch Kommas."),
          .bind = m_draft.bind(
              [](const ExtraField &field) { return field.options.value_or(QStringList()).join(QStringLiteral(", ")); },
              [this](ExtraField &field, const QString &text) {
                  // The category is asked of the combo box, because save() assigns field.category
                  // only after the draft has been read. The stored options are shown joined by a
                  // comma and a blank and are split up again from that text.
                  field.options = extraFieldOptions(category(), text);
              })}});
}

void EditExtraFieldDialog::buildCheckRows(QVBoxLayout *layout, const ExtraField &shown)
{
    m_required = extraFieldCheckRow(
        layout, QStringLiteral("Pflichtfeld"),
        QStringLiteral(
            "Wenn aktiviert, muss dieses Feld ausgefüllt werden, damit ein Auftrag gespeichert werden kann."),
        QStringLiteral("requiredCheckBox"));
    m_required->setChecked(shown.required);
    m_export = extraFieldCheckRow(layout, QStringLiteral("Feld exportieren"),
                                  QStringLiteral("Wenn aktiviert, wird das Feld in der CSV Datei mitexportiert."),
                                  QStringLiteral("exportFieldCheckBox"));
    // Ticked from the member, which the toggled handler keeps up to date from then on and save()
    // reads.
    m_export->setChecked(m_exportField);
    m_print =
        extraFieldCheckRow(layout, QStringLiteral("Feld drucken"),
                           QStringLiteral("Wenn aktiviert, wird das Feld auf der entsprechenden PDF mitgedruckt."),
                           QStringLiteral("printFieldCheckBox"));
    m_print->setChecked(m_printField);
}

ExtraFieldCategory EditExtraFieldDialog::category() const
{
    // An index without a category, such as -1 when nothing is selected, counts as text.
    return extraFieldCategoryFromIndex(m_category->currentIndex()).value_or(ExtraFieldCategory::text);
}

QString EditExtraFieldDialog::domain() const
{
    return m_domain->currentIndex() == 1 ? QStringLiteral("bought_device") : QStringLiteral("job");
}

// Options belong to the select category, the export flag to bought devices and the print flag to
// jobs. Only the display changes: a print flag ticked for a job is hidden after switching to
// bought_device, yet m_printField keeps its value and is saved with the rest.
void EditExtraFieldDialog::updateVisibility()
{
    m_options->setVisible(category() == ExtraFieldCategory::select);
    const bool bought = domain() == QStringLiteral("bought_device");
    // The parent is the row from extraFieldCheckRow, so the explanation disappears along with its
    // box.
    m_export->parentWidget()->setVisible(bought);
    m_print->parentWidget()->setVisible(!bought);
}

void EditExtraFieldDialog::save()
{
    // Gives nothing when the inputs cannot be taken over; the dialog then stays as it is and
    // nothing is sent.
    std::optional<ExtraField> typed = m_draft.read();
    if (!typed)
        return;
    ExtraField field = *typed;
    // An empty id marks a definition that has not been stored yet; an edited one keeps its id, so
    // that it is replaced and not added again.
    field.extraFieldId = m_edited ? m_edited->extraFieldId : QString();
    field.shopNumber = m_bloc.state().shop.shopNumber;
    field.domain = domain();
    field.category = category();
    field.required = m_required->isChecked();
    field.printField = m_printField;
    field.exportField = m_exportField;
    // Passes the new definition together with the one it replaces, which is empty for a new field.
    // The result is the position in the bloc's list, and a negative one means the request was not
    // accepted, so nothing is remembered.
    const int index = m_bloc.add(ExtraFieldEvent::EditExtraField{field, m_edited});
    if (index < 0)
        return;
    // Lets onState find this definition again once the save has gone through.
    m_pendingIndex = index;
    m_edited = field;
}

void EditExtraFieldDialog::onState()
{
    // Once stored, the definition is the backend's, with its id: later saves replace it.
    if (m_pendingIndex >= 0 && m_bloc.state().status == ExtraFieldStatus::saved) {
        // The list may have become shorter than expected. With index 3, a list of four yields its
        // last entry, while a list of three leaves m_edited as it was sent.
        if (m_pendingIndex < m_bloc.state().extraFields.size())
            m_edited = m_bloc.state().extraFields.at(m_pendingIndex);
        // Cleared so that a later saved state, caused by something else, does not replace
        // m_edited.
        m_pendingIndex = -1;
    } else if (m_bloc.state().status == ExtraFieldStatus::error) {
        // The awaited save is over; a saved state that follows belongs to another request.
        m_pendingIndex = -1;
    }
}

void showEditExtraFieldDialog(QWidget *context, std::shared_ptr<DialogService> dialogs, ExtraFieldBloc &bloc,
                              std::optional<ExtraField> field)
{
    auto *body = new EditExtraFieldDialog(bloc, std::move(field));
    auto *dialog = new CustomDialog(body, context);
    dialog->setObjectName(QStringLiteral("editExtraFieldDialog"));
    // The close icon and the cancel button both arrive here, and both end the dialog as rejected.
    QObject::connect(body, &EditExtraFieldDialog::closeRequested, dialog, [dialog] { dialog->reject(); });
    // The lambda captures nothing and takes its values as parameters, because a coroutine keeps
    // its parameters but not the temporary lambda object. The shared pointer thus holds the
    // service until showDialog has finished, although this function returns earlier.
    [](std::shared_ptr<DialogService> service, QDialog *shown) -> QCoro::Task<void> {
        co_await service->showDialog(shown);
    }(std::move(dialogs), dialog);
}

} // namespace settings
