/*
 * Edits one work contract, new or existing, and hands the result to the worker's bloc. The text
 * inputs go through a draft bound to a field table, while the start, the end and the overtime box
 * are held beside it and joined to it only on saving. Saving checks the fields and the order of
 * the dates, asks for confirmation when certain terms of an existing contract change, then sends
 * one event and reports the dialog as finished. Date picking and confirmation are awaited, so the
 * code after them first checks that the dialog still exists.
 */
#include "features/workers/dialogs/edit_contract_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/body_dialog.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/editor_page.h"
#include "components/field_table.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "core/utils/german_number.h"
#include "features/workers/blocs/add_worker_bloc.h"

namespace workers {

namespace {

// Accepts "40" and " 0 " but not "", "-1", "1,5" or "2147483648": toInt clears `ok` for text that
// is not a whole number and for one beyond the range of int.
bool editContractIsWhole(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value >= 0;
}

// The check of a field that takes a whole number of 0 or more, read when the check runs (the table sets
// `*field` when it builds the field); with `emptyAllowed` an empty field passes too. A number too long
// to read is refused with the others' message rather than saved as 0.
std::function<std::optional<QString>()> editContractWholeCheck(CustomTextField *const *field, bool emptyAllowed)
{
    // Captures the address of the caller's pointer, not its value, because the field does not
    // exist yet when the check is made. That pointer must therefore outlive the check; here it is
    // a member of the dialog.
    return [field, emptyAllowed]() -> std::optional<QString> {
        const QString text = (*field)->text();
        if ((emptyAllowed && text.trimmed().isEmpty()) || editContractIsWhole(text))
            return std::nullopt;
        return QStringLiteral("Bitte eine ganze Zahl (0 oder mehr) eingeben");
    };
}

} // namespace

QString EditContractDialog::wageText(double wage)
{
    // Fifteen significant digits hide binary rounding, so a sum such as 0.1 + 0.2 shows as 0,3. A
    // whole wage gets one decimal: 15 becomes "15", then "15.0", then "15,0", while 12.5 becomes
    // "12,5".
    QString text = QString::number(wage, 'g', 15);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text.replace(QLatin1Char('.'), QLatin1Char(','));
}

EditContractDialog::EditContractDialog(AddWorkerBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                       std::shared_ptr<DateTimePickers> pickers, QString email,
                                       std::optional<WorkContract> contract, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_dialogs(std::move(dialogs))
    , m_pickers(std::move(pickers))
    , m_email(std::move(email))
    , m_contract(std::move(contract))
{
    setObjectName(QStringLiteral("editContractDialog"));
    setMinimumWidth(480);
    setMaximumWidth(700);
    // A new contract starts at the current moment, including the time of day, and has no end. An
    // existing one keeps its stored start time unless another day is picked.
    m_start = m_contract ? m_contract->startDate : QDateTime::currentDateTime();
    m_end = m_contract ? m_contract->endDate : std::nullopt;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    buildHeading(layout);
    buildDates(layout);
    buildFields(layout);
    buildButtons(layout);

    // Both calls need widgets made by the build steps above: the box comes from buildFields, the
    // date labels and the clear button from buildDates. A new contract allows overtime by default.
    m_overtime->setChecked(m_contract ? m_contract->allowOvertime : true);
    refreshDates();
}

void EditContractDialog::buildHeading(QVBoxLayout *layout)
{
    auto *head = new QHBoxLayout();
    QLabel *title =
        pageTitleLabel(m_contract ? QStringLiteral("Vertrag bearbeiten") : QStringLiteral("Vertrag hinzufügen"));
    title->setObjectName(QStringLiteral("titleLabel"));
    auto *close = iconToolButton(kitIcon(IconKind::cancel, themeColors().onSurface), QStringLiteral("closeButton"));
    connect(close, &QToolButton::clicked, this, [this] { Q_EMIT finished(false); });
    head->addWidget(title, 1);
    head->addWidget(close, 0, Qt::AlignTop);
    layout->addLayout(head);
    layout->addWidget(formExplanation(QStringLiteral("Legen Sie die Konditionen des Arbeitsvertrags fest.")));
}

void EditContractDialog::buildDates(QVBoxLayout *layout)
{
    // Builds one row of calendar button, caption and value label. The label is stored through
    // `value` for refreshDates, and the row is returned so that the end date can append its clear
    // button. With the name "startDate" the widgets are called "startDateButton" and
    // "startDateLabel".
    const auto dateRow = [layout](const QString &caption, const QString &name, QLabel **value) {
        auto *row = new QHBoxLayout();
        auto *button =
            iconToolButton(kitIcon(IconKind::calendar, themeColors().primary), name + QStringLiteral("Button"));
        *value = new QLabel();
        (*value)->setObjectName(name + QStringLiteral("Label"));
        row->addWidget(button);
        row->addWidget(formHeading(caption));
        row->addWidget(*value, 1);
        layout->addLayout(row);
        return std::make_pair(button, row);
    };
    auto [startButton, startRow] = dateRow(QStringLiteral("Beginn"), QStringLiteral("startDate"), &m_startLabel);
    Q_UNUSED(startRow);
    connect(startButton, &QToolButton::clicked, this, [this] { pickDay(false); });
    auto [endButton, endRow] = dateRow(QStringLiteral("Ende"), QStringLiteral("endDate"), &m_endLabel);
    connect(endButton, &QToolButton::clicked, this, [this] { pickDay(true); });
    m_clearEnd = iconToolButton(kitIcon(IconKind::close, themeColors().error), QStringLiteral("clearEndButton"),
                                QStringLiteral("Ende entfernen"));
    connect(m_clearEnd, &QToolButton::clicked, this, [this] { setEndDate(std::nullopt); });
    endRow->addWidget(m_clearEnd);
    // Starts hidden; save() shows it when the dates are in the wrong order, and setting either
    // date hides it again.
    m_dateError = new QLabel();
    m_dateError->setObjectName(QStringLiteral("dateErrorLabel"));
    m_dateError->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().error.name()));
    m_dateError->hide();
    layout->addWidget(m_dateError);
}

void EditContractDialog::buildFields(QVBoxLayout *layout)
{
    // The table is filled in two calls so that the overtime box lands between the weekly hours and
    // the wage. The box is not bound to the draft; save() reads it separately.
    m_table->add(layout, {{.label = QStringLiteral("Wochenstunden"),
                           .objectName = QStringLiteral("hoursField"),
                           .keep = &m_hours,
                           .keyboardType = CustomKeyboardType::integer,
                           .required = true,
                           .validator = editContractWholeCheck(&m_hours, false),
                           .bind = m_draft.bind(&WorkContract::hoursPerWeek)}});
    m_overtime = new QCheckBox(QStringLiteral("Überstunden erlaubt"));
    m_overtime->setObjectName(QStringLiteral("overtimeCheckBox"));
    layout->addWidget(m_overtime);
    // Empty notes and an empty pause limit are none; the notes are kept without surrounding blanks.
    m_table->add(layout,
                 {{.label = QStringLiteral("Stundenlohn (€)"),
                   .objectName = QStringLiteral("wageField"),
                   .keyboardType = CustomKeyboardType::decimal,
                   .amount = true,
                   .required = true,
                   .bind = m_draft.bind([](const WorkContract &contract) { return wageText(contract.paymentPerHour); },
                                        [](WorkContract &contract, const QString &text) {
                                            // Text that cannot be parsed as an amount leaves the
                                            // wage in the contract as it was instead of setting it
                                            // to 0.
                                            contract.paymentPerHour =
                                                parseGermanAmount(text).value_or(contract.paymentPerHour);
                                        })},
                  {.label = QStringLiteral("Urlaubstage pro Jahr"),
                   .objectName = QStringLiteral("vacationField"),
                   .keep = &m_vacation,
                   .keyboardType = CustomKeyboardType::integer,
                   .required = true,
                   .validator = editContractWholeCheck(&m_vacation, false),
                   .bind = m_draft.bind(&WorkContract::vacationDaysPerYear)},
                  {.label = QStringLiteral("Maximale Pausenzeit pro Tag (Minuten)"),
                   .objectName = QStringLiteral("pauseField"),
                   .keep = &m_pause,
                   .keyboardType = CustomKeyboardType::integer,
                   .description = QStringLiteral("Leer lassen, um die Einstellung des Shops zu verwenden."),
                   .validator = editContractWholeCheck(&m_pause, true),
                   .bind = m_draft.bind(&WorkContract::maxPausePerDayMinutes)},
                  {.label = QStringLiteral("Notizen"),
                   .objectName = QStringLiteral("notesField"),
                   .keyboardType = CustomKeyboardType::multiline,
                   .bind = m_draft.bind([](const WorkContract &contract) { return contract.notes.value_or(QString()); },
                                        [](WorkContract &contract, const QString &text) {
                                            const QString notes = text.trimmed();
                                            contract.notes =
                                                notes.isEmpty() ? std::nullopt : std::optional<QString>(notes);
                                        })}});
    auto *info = new QHBoxLayout();
    auto *infoIcon = new QLabel();
    infoIcon->setPixmap(kitPixmap(IconKind::info, themeColors().primary, 18));
    info->addWidget(infoIcon);
    info->addWidget(
        formExplanation(QStringLiteral("Hinweis: Notizen sind für den Mitarbeiter in der Stundora-App sichtbar.")), 1);
    layout->addLayout(info);
}

void EditContractDialog::buildButtons(QVBoxLayout *layout)
{
    auto *buttons = new QHBoxLayout();
    auto *save = new ContainerIconButton(
        ContainerIconButton::Options{.text = QStringLiteral("Vertrag"), .saveIcon = true, .saveSuffix = true});
    save->setObjectName(QStringLiteral("saveContractButton"));
    connect(save, &QAbstractButton::clicked, this, [this] { this->save(); });
    auto *cancel = new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Abbrechen")});
    cancel->setObjectName(QStringLiteral("cancelContractButton"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT finished(false); });
    buttons->addWidget(save);
    buttons->addWidget(cancel);
    buttons->addStretch();
    layout->addLayout(buttons);
}

// Searches the whole widget tree below the dialog by object name, such as "hoursField", and
// returns null when no text field has that name.
CustomTextField *EditContractDialog::field(const QString &name) const
{
    return findChild<CustomTextField *>(name);
}

// Brings the labels in line with m_start and m_end, so it has to run after every change to them.
// The clear button shows only while there is an end to remove.
void EditContractDialog::refreshDates()
{
    m_startLabel->setText(germanDate(m_start));
    m_endLabel->setText(m_end ? germanDate(*m_end) : QStringLiteral("unbefristet"));
    m_clearEnd->setVisible(m_end.has_value());
}

void EditContractDialog::setStartDate(const QDate &day)
{
    // A picked day is stored as midnight local time, which drops the time of day the start had
    // before.
    m_start = QDateTime(day, QTime(0, 0));
    m_dateError->hide();
    refreshDates();
}

void EditContractDialog::setEndDate(const std::optional<QDate> &day)
{
    // No day makes the contract open-ended; the clear button uses this.
    m_end = day ? std::optional<QDateTime>(QDateTime(*day, QTime(0, 0))) : std::nullopt;
    m_dateError->hide();
    refreshDates();
}

QCoro::Task<void> EditContractDialog::pickDay(bool end)
{
    if (!m_pickers)
        co_return;
    // The dialog can be destroyed while the picker is open. The guarded pointer then becomes null,
    // and the local shared pointer keeps the picker service alive until the await returns.
    QPointer<EditContractDialog> self(this);
    std::shared_ptr<DateTimePickers> pickers = m_pickers;
    const QDate first(2023, 1, 1);
    const QDate last(2100, 1, 1);
    // An open end starts its picker on the start day.
    const QDateTime shown = end && m_end ? *m_end : m_start;
    // Keeps the first day shown inside the range offered: a contract that began on 10 May 2022
    // opens the picker on 1 January 2023. The stored date changes only if a day is picked.
    const QDate initial = std::clamp(shown.date(), first, last);
    const std::optional<QDate> picked = co_await pickers->pickDate(this, initial, first, last);
    if (!self || !picked)
        co_return;
    if (end)
        self->setEndDate(*picked);
    else
        self->setStartDate(*picked);
}

QCoro::Task<void> EditContractDialog::save()
{
    // Yields no contract when the fields cannot be accepted. The date check below still runs in
    // that case, so both kinds of error appear after one click.
    const std::optional<WorkContract> typed = m_draft.read();
    bool valid = typed.has_value();
    // A contract cannot end before it begins; the backend would count negative days.
    if (m_end && m_end->date() < m_start.date()) {
        // Only the days are compared, so an end on the start day is allowed. With full times, a
        // new contract starting today at 14:30 and ending today, stored as 00:00, would be
        // refused.
        m_dateError->setText(QStringLiteral("Das Ende darf nicht vor dem Beginn liegen."));
        m_dateError->show();
        valid = false;
    }
    if (!valid)
        co_return;
    WorkContract contract = *typed;
    // The draft supplies only the text fields; identity, owner, dates and overtime are set here. A
    // new contract goes out with an empty id.
    contract.workContractId = m_contract ? m_contract->workContractId : QString();
    contract.userEmail = m_email;
    contract.startDate = m_start;
    contract.endDate = m_end;
    contract.allowOvertime = m_overtime->isChecked();

    // Only these four terms of an existing contract ask for confirmation. Changing the dates, the
    // pause limit or the notes, or adding a new contract, is sent without a question.
    if (m_contract &&
        (m_contract->hoursPerWeek != contract.hoursPerWeek || m_contract->paymentPerHour != contract.paymentPerHour ||
         m_contract->allowOvertime != contract.allowOvertime ||
         m_contract->vacationDaysPerYear != contract.vacationDaysPerYear)) {
        QPointer<EditContractDialog> self(this);
        std::shared_ptr<DialogService> dialogs = m_dialogs;
        DeleteDialogRequest request{
            .noun = QStringLiteral("Vertrag"),
            .article = QStringLiteral("der"),
            .customMessage = QStringLiteral(
                "Die Änderung der Wochenstunden, des Stundenlohns, der Urlaubstage oder der Überstundenregelung "
                "erfordert einen neuen Vertrag. Der aktuelle Vertrag wird automatisch mit heutigem Datum beendet und "
                "ein neuer Vertrag mit den geänderten Konditionen ab morgen erstellt."),
            .deleteReplacement = QStringLiteral("ändern"),
            .maxWidth = 700};
        const bool confirmed = co_await dialogs->showDeleteDialog(this, request);
        // Declining leaves the dialog open with everything typed. The check of `self` comes first
        // because the members used below are gone if the dialog was destroyed during the question.
        if (!self || !confirmed)
            co_return;
    }
    // The event is handed over without waiting for its outcome, so finished(true) means that the
    // contract was submitted, not that it was stored. Success or failure is reported through the
    // bloc's state.
    m_bloc.add(SaveContract{contract});
    Q_EMIT finished(true);
}

// Opens the dialog and waits for its result. `dialogs` must not be null, since the pickers are
// built from the object it points to. The bloc is passed by reference and has to outlive the
// dialog, which sends it the event on saving. Without a contract the dialog creates a new one.
QCoro::Task<bool> showEditContractDialog(QWidget *context, AddWorkerBloc &bloc, std::shared_ptr<DialogService> dialogs,
                                         QString email, std::optional<WorkContract> contract)
{
    auto pickers = std::make_shared<WidgetDateTimePickers>(*dialogs);
    auto *body = new EditContractDialog(bloc, dialogs, pickers, std::move(email), std::move(contract));
    co_return co_await showFinishingDialog(context, dialogs, body, QStringLiteral("editContractDialogFrame"));
}

} // namespace workers
