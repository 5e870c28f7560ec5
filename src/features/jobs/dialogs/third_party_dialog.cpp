#include "features/jobs/dialogs/third_party_dialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/flush_bar.h"
#include "components/form_fields.h"
#include "components/form_heading.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/logging/logger.h"
#include "core/utils/generators.h"
#include "core/utils/shown_error.h"
#include "features/jobs/blocs/add_job_bloc.h"
#include "job_repository/job_repository.h"

namespace jobs {

namespace {

const QStringList &thirdPartyTasks()
{
    static const QStringList tasks{QStringLiteral("Reparatur"), QStringLiteral("Diagnose / Kostenschätzung"),
                                   QStringLiteral("Begutachtung")};
    return tasks;
}

SuggestionItem thirdPartyTargetItem(const DeliveryTarget &target)
{
    return SuggestionItem{target.toString(), QVariant::fromValue(target)};
}

} // namespace

ThirdPartyDialog::ThirdPartyDialog(AddJobBloc *editor, QWidget *parent)
    : JobDialogBody(QStringLiteral("Lieferschein erstellen"),
                    QStringLiteral("Erstellen Sie einen Lieferschein, um das Gerät an eine andere Werkstatt zur "
                                   "Reparatur weiterzugeben.\nDie Mitarbeiter dieser Werkstatt können dann online den "
                                   "aktuellen Status der Reparatur vermerken"),
                    600, parent)
    , m_editor(editor)
    , m_note(m_table, editor->state().deliveryNote)
{
    setObjectName(QStringLiteral("thirdPartyDialog"));
    const AddJobState &state = editor->state();
    if (state.deliveryNote)
        m_target = state.deliveryNote->deliveryTarget;
    // A stored note keeps its task; starting at "Reparatur" would overwrite it on the next save.
    m_task = state.deliveryNote && !state.deliveryNote->goal.isEmpty() ? state.deliveryNote->goal
                                                                       : thirdPartyTasks().first();

    buildWorkshopField();
    buildNewWorkshopFields();
    buildTaskSection();
    m_table->add(content(), {{.label = QStringLiteral("Freitext"),
                              .objectName = QStringLiteral("detailsField"),
                              .keep = &m_details,
                              .keyboardType = CustomKeyboardType::multiline,
                              .maxLength = 300,
                              .bind = m_note.bind(&DeliveryNote::details)}});

    buildButtons(state.deliveryNote.has_value());
    chooseTarget(m_target);
}

void ThirdPartyDialog::buildWorkshopField()
{
    std::shared_ptr<JobRepository> jobs = m_editor->repositories().job;
    QPointer<ThirdPartyDialog> self(this);
    // A chooser of stored workshops, not a text of the note: it is not checked with the form.
    FieldRow workshop{.label = QStringLiteral("Werkstatt"),
                      .noun = {.gender = GermanNoun::Gender::feminine},
                      .objectName = QStringLiteral("workshopField"),
                      .keep = &m_workshop};
    workshop.description =
        QStringLiteral("Wählen Sie bei Bedarf eine Werkstatt, die Sie schon einmal beauftragt haben");
    workshop.topSpacing = 0;
    workshop.allowNone = true;
    workshop.allowFreeText = true;
    // A workshop typed that is none of the stored ones stays, unchosen: the fields of a new one show.
    workshop.holds = SuggestionInteraction::Holds::record;
    workshop.suggestions = [jobs, self](QString text) -> QCoro::Task<SuggestionResult> {
        const auto [count, found] = co_await jobs->queryDeliveryTargets(text);
        SuggestionResult result{int(count), {}};
        for (const DeliveryTarget &target : found)
            result.records << thirdPartyTargetItem(target);
        // The chosen workshop stays reachable at the top while nothing was typed, and is listed once.
        if (self && self->m_target && text.isEmpty() &&
            (result.records.isEmpty() || result.records.first().text != self->m_target->toString())) {
            const QString chosen = self->m_target->toString();
            result.records.removeIf([&](const SuggestionItem &item) { return item.text == chosen; });
            result.records.prepend(thirdPartyTargetItem(*self->m_target));
        }
        co_return result;
    };
    workshop.onDeleteSuggestion = [self](SuggestionItem item) -> QCoro::Task<void> {
        if (!self)
            co_return;
        const QString id = item.value.value<DeliveryTarget>().deliveryTargetId;
        co_await self->deleteTarget(id);
    };
    workshop.onFocusLost = [self](std::optional<SuggestionResult> result, int highlighted) {
        if (!self || !result || highlighted < 0)
            return;
        if (highlighted < result->records.size())
            self->chooseTarget(result->records.at(highlighted).value.value<DeliveryTarget>());
        else
            self->chooseTarget(std::nullopt);
    };
    makeField(workshop, this);
    m_workshopMark = new QLabel(this);
    m_workshopMark->setObjectName(QStringLiteral("workshopChosenMark"));
    m_workshopMark->setPixmap(kitPixmap(IconKind::store, themeColors().primary, 20, devicePixelRatioF()));
    m_workshopMark->setToolTip(QStringLiteral("Es ist eine\nWerkstatt ausgewählt"));
    m_workshop->setSuffix(m_workshopMark);
    connect(m_workshop, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        chooseTarget(item ? std::optional(item->value.value<DeliveryTarget>()) : std::nullopt);
        if (item)
            m_company->focusInput();
    });
    connect(m_workshop, &CustomTextField::changed, this, [this] {
        if (m_target && m_workshop->text() != m_target->toString()) {
            m_target.reset();
            m_workshop->setSelectedValue(std::nullopt);
            m_workshopMark->setVisible(false);
            m_newWorkshop->setVisible(true);
            refit();
        }
    });
    content()->addWidget(m_workshop);
}

void ThirdPartyDialog::buildNewWorkshopFields()
{
    m_newWorkshop = new QWidget(this);
    m_newWorkshop->setObjectName(QStringLiteral("newWorkshopFields"));
    auto *fields = new QVBoxLayout(m_newWorkshop);
    fields->setContentsMargins(0, 0, 0, 0);
    m_table->add(fields, {{.label = QStringLiteral("Firma"),
                           .objectName = QStringLiteral("companyField"),
                           .keep = &m_company,
                           .required = true,
                           .bind = m_newTarget.bind(&DeliveryTarget::company)},
                          {.label = QStringLiteral("Ansprechpartner"),
                           .objectName = QStringLiteral("contactPersonField"),
                           .bind = m_newTarget.bindAlways(&DeliveryTarget::contactPerson)},
                          {.label = QStringLiteral("Straße / Hausnummer"),
                           .objectName = QStringLiteral("streetField"),
                           .required = true,
                           .bind = m_newTarget.bind(&DeliveryTarget::street)},
                          {.label = QStringLiteral("PLZ / Ort"),
                           .objectName = QStringLiteral("plzCityField"),
                           .required = true,
                           .bind = m_newTarget.bind(&DeliveryTarget::plzCity)}});
    content()->addWidget(m_newWorkshop);
}

void ThirdPartyDialog::buildTaskSection()
{
    QPointer<ThirdPartyDialog> self(this);
    QLabel *heading = formHeading(QStringLiteral("Beauftragung:"), HeadingLook{.scale = 1.2}, this);
    content()->addSpacing(20);
    content()->addWidget(heading);
    content()->addWidget(
        jobDialogGreyLabel(QStringLiteral("Spezifizieren Sie den Auftrag, den Sie der Werkstatt geben möchten"), this));

    FieldRow task{.label = QStringLiteral("Aufgabe"),
                  .noun = {.gender = GermanNoun::Gender::feminine},
                  .objectName = QStringLiteral("taskField"),
                  .keep = &m_taskField,
                  .required = true,
                  .description =
                      QStringLiteral("Wählen Sie eine Aktion, die von der Werkstatt durchgeführt werden soll")};
    task.allowFreeText = true;
    // One of the tasks or none: a text that names no task is not kept.
    task.holds = SuggestionInteraction::Holds::option;
    // Filtered by what is typed, so that a text no task holds highlights none to take.
    task.suggestions = choiceSuggestions(thirdPartyTasks());
    task.onFocusLost = [self](std::optional<SuggestionResult> result, int highlighted) {
        if (self && result && highlighted >= 0 && highlighted < result->records.size())
            self->chooseTask(result->records.at(highlighted).text);
    };
    // Typing empties the task; an empty task fails like any required field. A text that names no task
    // is not empty: it says that none is chosen.
    task.validator = [self]() -> std::optional<QString> {
        if (!self || !self->m_task.isEmpty())
            return std::nullopt;
        if (self->m_taskField && !self->m_taskField->text().trimmed().isEmpty())
            return QStringLiteral("Keine Aufgabe ausgewählt");
        return QStringLiteral("Aufgabe kann nicht leer sein");
    };
    m_table->add(content(), {task});
    m_taskField->setText(m_task);
    connect(m_taskField, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        chooseTask(item ? item->text : QString());
        m_details->focusInput();
    });
    connect(m_taskField, &CustomTextField::changed, this, [this] {
        m_task.clear(); // only typing emits: choosing writes the field silently
    });
}

void ThirdPartyDialog::buildButtons(bool withDelete)
{
    auto *buttons = new QWidget(this);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 20, 0, 0);
    row->setSpacing(10);
    auto *createButton = new ContainerIconButton(
        {.text = QStringLiteral("Lieferschein erstellen"), .small = true, .horizontalPadding = 20}, buttons);
    createButton->setObjectName(QStringLiteral("createDeliveryNoteButton"));
    createButton->setToolTip(QStringLiteral("Der Lieferschein\nwird als PDF generiert"));
    connect(createButton, &ContainerIconButton::clicked, this, [this] { create(); });
    row->addWidget(createButton);
    if (withDelete) {
        auto *deleteButton = jobDialogRedButton(QStringLiteral("Lieferschein löschen"), buttons);
        deleteButton->setObjectName(QStringLiteral("deleteDeliveryNoteButton"));
        deleteButton->setToolTip(QStringLiteral("Der Lieferschein\nwird gelöscht und der\nexterne Zugang deaktiviert"));
        connect(deleteButton, &ContainerIconButton::clicked, this, [this] { remove(); });
        row->addWidget(deleteButton);
    }
    row->addStretch();
    content()->addWidget(buttons);
}

void ThirdPartyDialog::chooseTarget(const std::optional<DeliveryTarget> &target)
{
    m_target = target;
    m_workshop->setText(target ? target->toString() : QString());
    m_workshop->setSelectedValue(target ? std::optional(thirdPartyTargetItem(*target)) : std::nullopt);
    m_workshopMark->setVisible(target.has_value());
    m_newWorkshop->setVisible(!target.has_value());
    refit();
}

void ThirdPartyDialog::chooseTask(const QString &task)
{
    m_task = task;
    m_taskField->setText(task);
}

void ThirdPartyDialog::create()
{
    // The hidden fields of a new workshop are checked only while they are the target.
    if (!m_table->validate(this))
        return;
    const AddJobState &state = m_editor->state();
    DeliveryNote note = m_note.typed();
    note.deliveryTarget = m_target ? *m_target : m_newTarget.typed();
    note.goal = m_task;
    const qint64 pin = state.job && state.job->externalAccessPin ? *state.job->externalAccessPin : generateJobPin(6);
    m_editor->add(ChangeData{.deliveryNote = OptionalChange<DeliveryNote>(note), .pin = OptionalChange<qint64>(pin)});
    m_editor->papers().add(GenerateDeliveryNotePdf{});
    Q_EMIT done();
}

void ThirdPartyDialog::remove()
{
    m_editor->add(
        ChangeData{.deliveryNote = OptionalChange<DeliveryNote>(cleared), .pin = OptionalChange<qint64>(cleared)});
    Q_EMIT done();
}

QCoro::Task<void> ThirdPartyDialog::deleteTarget(QString deliveryTargetId)
{
    QPointer<ThirdPartyDialog> self(this);
    std::shared_ptr<JobRepository> jobs = m_editor->repositories().job;
    try {
        co_await jobs->deleteDeliveryTarget(deliveryTargetId);
    } catch (const std::exception &error) {
        const QString text = QString::fromUtf8(error.what());
        logger().error(QStringLiteral("Fehler beim Löschen einer Firma ") + text, text, currentStackTrace());
        if (self)
            generateCustomFlushBar(self,
                                   QStringLiteral("Beim Löschen der Firma ist ein Fehler aufgetreten (") +
                                       shownErrorText(error) + QStringLiteral(")"),
                                   QStringLiteral("Fehler"), true);
    }
    if (self)
        self->chooseTarget(std::nullopt);
}

QCoro::Task<bool> showThirdPartyDialog(QWidget *from, AddJobBloc *editor)
{
    auto *body = new ThirdPartyDialog(editor);
    return showJobDialogUntil(from, body, &ThirdPartyDialog::done);
}

} // namespace jobs
