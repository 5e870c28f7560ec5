#include "features/scheduled_work/dialogs/edit_vacation_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/body_dialog.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_dialog_column.h"
#include "components/form_fields.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "features/scheduled_work/blocs/tracked_time_rules.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"

namespace scheduled_work {

using namespace ScheduledWorkEvent;

namespace {

const QList<VacationType> &vacationTypesInOrder()
{
    static const QList<VacationType> types{VacationType::vacation, VacationType::overtime, VacationType::sickLeave,
                                           VacationType::other};
    return types;
}

} // namespace

EditVacationDialog::EditVacationDialog(ScheduledWorkBloc &bloc, ScheduledWorkServices services,
                                       std::optional<Vacation> vacation, QWidget *parent)
    : PlanEditorDialog(bloc, std::move(services), parent)
    , m_vacation(std::move(vacation))
{
    setObjectName(QStringLiteral("editVacationDialog"));
    const QDate today = m_services.now().date();
    const bool allDay = !m_vacation || m_vacation->isAllDay();
    m_startDay = m_vacation ? m_vacation->startTime.toLocalTime().date() : today;
    m_endDay = m_vacation ? (allDay ? m_vacation->lastDay() : m_vacation->endTime.toLocalTime().date()) : m_startDay;
    if (!m_vacation || allDay) {
        m_startTime = localWallTime(m_startDay, QTime(9, 0));
        m_endTime = localWallTime(m_startDay, QTime(17, 0));
    } else {
        m_startTime = m_vacation->startTime.toLocalTime();
        m_endTime = m_vacation->endTime.toLocalTime();
    }
    m_type = m_vacation ? m_vacation->vacationType : VacationType::vacation;

    QVBoxLayout *layout =
        buildHead(m_vacation ? QStringLiteral("Urlaub bearbeiten") : QStringLiteral("Urlaub planen"),
                  QStringLiteral("Tragen Sie Urlaub, Krankheit oder sonstige Abwesenheiten für einen Mitarbeiter ein."),
                  m_vacation ? m_vacation->user : std::nullopt);

    buildTypeField(layout);
    m_allDay = new QCheckBox(QStringLiteral("Ganztägig"));
    m_allDay->setObjectName(QStringLiteral("allDayCheckBox"));
    m_allDay->setChecked(allDay);
    connect(m_allDay, &QCheckBox::toggled, this, &EditVacationDialog::setAllDay);
    layout->addWidget(m_allDay);

    buildDayAndTimeRows(layout);
    m_note = makeField({.label = QStringLiteral("Notiz (optional)"), .objectName = QStringLiteral("noteField")});
    m_note->setText(m_vacation ? m_vacation->description.value_or(QString()) : QString());
    layout->addWidget(m_note);

    addButtons(layout, QStringLiteral("Urlaub"), m_vacation.has_value());
    setMinimumWidth(620);
    chooseType(m_type);
    showValues();
}

void EditVacationDialog::buildTypeField(QVBoxLayout *layout)
{
    CustomTextField::Options typeOptions;
    typeOptions.label = QStringLiteral("Art");
    typeOptions.noun.gender = GermanNoun::Gender::feminine;
    typeOptions.required = true;
    typeOptions.allowNone = true;
    typeOptions.suggestions = [](QString typed) -> QCoro::Task<SuggestionResult> {
        SuggestionResult result;
        for (const VacationType type : vacationTypesInOrder()) {
            if (vacationTypeLabel(type).toLower().contains(typed.toLower()))
                result.records.append(SuggestionItem{vacationTypeLabel(type), int(type)});
        }
        result.totalCount = int(result.records.size());
        co_return result;
    };
    typeOptions.onFocusLost = [this](std::optional<SuggestionResult> last, int highlighted) {
        if (!last || m_type)
            return;
        if (highlighted >= 0 && highlighted < last->records.size())
            chooseType(VacationType(last->records[highlighted].value.toInt()));
        else
            chooseType(std::nullopt);
    };
    typeOptions.objectName = QStringLiteral("typeField");
    m_typeField = makeField(typeOptions);
    auto *typeIcon = new QLabel();
    typeIcon->setObjectName(QStringLiteral("typeSelectedIcon"));
    typeIcon->setPixmap(kitPixmap(IconKind::checkBox, themeColors().primary, 20));
    typeIcon->setToolTip(QStringLiteral("Es ist eine\nArt ausgewählt"));
    m_typeField->setSuffix(typeIcon);
    connect(m_typeField, &CustomTextField::selected, this, [this](std::optional<SuggestionItem> item) {
        if (item)
            chooseType(VacationType(item->value.toInt()));
    });
    connect(m_typeField, &CustomTextField::changed, this, [this, typeIcon] {
        m_type.reset();
        m_typeField->setSelectedValue(std::nullopt);
        typeIcon->hide();
    });
    layout->addWidget(m_typeField);
}

void EditVacationDialog::buildDayAndTimeRows(QVBoxLayout *layout)
{
    auto *days = new QWidget();
    auto *dayFlow = new FlowLayout(days);
    QToolButton *fromButton = nullptr;
    QToolButton *toButton = nullptr;
    dayFlow->addWidget(ScheduledWorkParts::pickerField(IconKind::calendar, QStringLiteral("Von wählen"),
                                                       QStringLiteral("Von"), QStringLiteral("startDay"),
                                                       &m_startDayLabel, &fromButton));
    dayFlow->addWidget(ScheduledWorkParts::pickerField(IconKind::calendar, QStringLiteral("Bis wählen"),
                                                       QStringLiteral("Bis"), QStringLiteral("endDay"), &m_endDayLabel,
                                                       &toButton));
    layout->addWidget(days);
    connect(fromButton, &QToolButton::clicked, this, [this] { askDay(true); });
    connect(toButton, &QToolButton::clicked, this, [this] { askDay(false); });

    m_times = ScheduledWorkParts::timeRangePickers(false);
    layout->addWidget(m_times.row);
    connect(m_times.start.button, &QToolButton::clicked, this, [this] { askTime(true); });
    connect(m_times.end.button, &QToolButton::clicked, this, [this] { askTime(false); });
}

void EditVacationDialog::chooseType(std::optional<VacationType> type)
{
    const QSignalBlocker blocker(m_typeField);
    m_type = type;
    m_typeField->setText(type ? vacationTypeLabel(*type) : QString());
    m_typeField->setSelectedValue(
        type ? std::optional<SuggestionItem>(SuggestionItem{vacationTypeLabel(*type), int(*type)}) : std::nullopt);
    if (auto *icon = m_typeField->findChild<QLabel *>(QStringLiteral("typeSelectedIcon")))
        icon->setVisible(type.has_value());
}

void EditVacationDialog::setAllDay(bool allDay)
{
    if (m_allDay->isChecked() != allDay)
        m_allDay->setChecked(allDay);
    showValues();
}

void EditVacationDialog::pickStartDay(const QDate &day)
{
    m_startDay = day;
    moveRangeToDay(m_startTime, m_endTime, day);
    if (m_endDay < m_startDay)
        m_endDay = m_startDay;
    showValues();
}

void EditVacationDialog::pickEndDay(const QDate &day)
{
    m_endDay = std::max(day, m_startDay);
    showValues();
}

void EditVacationDialog::pickStartTime(const QTime &time)
{
    moveRangeStart(m_startTime, m_endTime, m_startDay, time);
    showValues();
}

void EditVacationDialog::pickEndTime(const QTime &time)
{
    moveRangeEnd(m_startTime, m_endTime, m_startDay, time);
    showValues();
}

std::optional<Vacation> EditVacationDialog::absence() const
{
    if (!m_worker->worker() || !m_type)
        return std::nullopt;
    VacationData data;
    data.vacationId = m_vacation ? m_vacation->vacationId : QString();
    data.userEmail = m_worker->worker()->email;
    if (m_allDay->isChecked()) {
        data.startTime = QDateTime(m_startDay, QTime(0, 0));
        // The midnight after the last day, a calendar day later (a day of 23 or 25 hours included).
        data.endTime = QDateTime(m_endDay.addDays(1), QTime(0, 0));
    } else {
        data.startTime = m_startTime;
        data.endTime = m_endTime;
    }
    data.vacationType = *m_type;
    const QString note = m_note->text().trimmed();
    data.description = note.isEmpty() ? std::nullopt : std::optional<QString>(note);
    data.status = VacationStatus::approved;
    return Vacation(data);
}

void EditVacationDialog::save()
{
    const bool workerValid = m_worker->validate();
    const bool typeValid = !m_typeField->validate().has_value();
    const std::optional<Vacation> stored = absence();
    if (!workerValid || !typeValid || !stored || !m_services.user || m_busy)
        return;
    setBusy(true);
    m_bloc.add(SaveVacation{*stored, *m_services.user, replyHandler()});
}

void EditVacationDialog::remove()
{
    if (!m_vacation || !m_services.user || m_busy)
        return;
    setBusy(true);
    m_bloc.add(DeleteVacation{*m_vacation, *m_services.user, replyHandler()});
}

QCoro::Task<void> EditVacationDialog::askDay(bool start)
{
    QPointer<EditVacationDialog> self(this);
    const QDate first = start ? QDate(2023, 1, 1) : std::max(QDate(2023, 1, 1), m_startDay);
    const QDate last(2100, 1, 1);
    const QDate initial = std::clamp(start ? m_startDay : m_endDay, first, last);
    const std::optional<QDate> picked = co_await m_services.pickers->pickDate(this, initial, first, last);
    if (!self || !picked)
        co_return;
    if (start)
        self->pickStartDay(*picked);
    else
        self->pickEndDay(*picked);
}

QCoro::Task<void> EditVacationDialog::askTime(bool start)
{
    QPointer<EditVacationDialog> self(this);
    const QTime shown = start ? m_startTime.time() : m_endTime.time();
    const std::optional<QTime> picked = co_await m_services.pickers->pickTime(this, shown);
    if (!self || !picked)
        co_return;
    if (start)
        self->pickStartTime(*picked);
    else
        self->pickEndTime(*picked);
}

void EditVacationDialog::showValues()
{
    m_startDayLabel->setText(germanDate(m_startDay));
    m_endDayLabel->setText(germanDate(m_endDay));
    m_times.start.value->setText(germanClock(m_startTime.time()));
    m_times.end.value->setText(germanClock(m_endTime.time()));
    m_times.endNote->setVisible(m_endTime.date() != m_startTime.date());
    m_times.row->setVisible(!m_allDay->isChecked());
}

QCoro::Task<void> showEditVacationDialog(QWidget *context, ScheduledWorkBloc &bloc, ScheduledWorkServices services,
                                         std::optional<Vacation> vacation)
{
    std::shared_ptr<DialogService> dialogs = services.dialogs;
    auto *body = new EditVacationDialog(bloc, std::move(services), std::move(vacation));
    co_await showClosableDialog(context, dialogs, body, QStringLiteral("vacationDialog"));
}

} // namespace scheduled_work
