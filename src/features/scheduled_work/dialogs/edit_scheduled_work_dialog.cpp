#include "features/scheduled_work/dialogs/edit_scheduled_work_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_dialog_column.h"
#include "components/icons.h"
#include "components/theme.h"
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "features/scheduled_work/blocs/tracked_time_rules.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"

namespace scheduled_work {

using namespace ScheduledWorkEvent;

EditScheduledWorkDialog::EditScheduledWorkDialog(ScheduledWorkBloc &bloc, ScheduledWorkServices services,
                                                 ShowEditScheduledWorkDialog request, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
    , m_shift(std::move(request.scheduledWork))
{
    setObjectName(QStringLiteral("editScheduledWorkDialog"));
    const QDateTime now = m_services.now();
    if (m_shift) {
        m_start = m_shift->startTime.toLocalTime();
        m_end = m_shift->endTime.toLocalTime();
    } else {
        const QDateTime base = request.date.value_or(now);
        m_start = localWallTime(base.date(), QTime(base.time().hour(), base.time().minute()));
        m_end = m_start.addSecs(8 * 3600);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    QToolButton *close =
        addDialogHeading(layout, m_shift ? QStringLiteral("Einsatz bearbeiten") : QStringLiteral("Einsatz planen"),
                         QStringLiteral("Planen Sie, wann welcher Mitarbeiter im Einsatz ist."),
                         QStringLiteral("subtitleLabel"), 1.0, 19);
    connect(close, &QToolButton::clicked, this, &EditScheduledWorkDialog::closeRequested);

    ScheduledWorkBloc *holder = &m_bloc;
    m_worker = new WorkerPickerField([holder] { return holder->state().workers; }, &scheduledWorkWorkerName,
                                     m_shift ? m_shift->user : std::nullopt);
    layout->addWidget(m_worker);

    auto *pickers = new QWidget();
    auto *flow = new FlowLayout(pickers);
    QToolButton *dateButton = nullptr;
    QToolButton *startButton = nullptr;
    QToolButton *endButton = nullptr;
    flow->addWidget(ScheduledWorkParts::pickerField(IconKind::calendar, QStringLiteral("Datum wählen"),
                                                    QStringLiteral("Datum"), QStringLiteral("date"), &m_dateLabel,
                                                    &dateButton));
    flow->addWidget(ScheduledWorkParts::pickerField(IconKind::update, QStringLiteral("Beginn wählen"),
                                                    QStringLiteral("Beginn"), QStringLiteral("start"), &m_startLabel,
                                                    &startButton));
    flow->addWidget(ScheduledWorkParts::pickerField(IconKind::update, QStringLiteral("Ende wählen"),
                                                    QStringLiteral("Ende"), QStringLiteral("end"), &m_endLabel,
                                                    &endButton, &m_endNote));
    layout->addWidget(pickers);
    connect(dateButton, &QToolButton::clicked, this, [this] { askDate(); });
    connect(startButton, &QToolButton::clicked, this, [this] { askStart(); });
    connect(endButton, &QToolButton::clicked, this, [this] { askEnd(); });

    m_remote = new QCheckBox(QStringLiteral("Remote"));
    m_remote->setObjectName(QStringLiteral("remoteCheckBox"));
    m_remote->setChecked(m_shift && m_shift->remote);
    layout->addWidget(m_remote);

    auto *buttons = new QHBoxLayout();
    auto *saveButton = new ContainerIconButton(ContainerIconButton::Options{
        .text = QStringLiteral("Einsatz"), .saveIcon = true, .saveSuffix = true, .small = true});
    saveButton->setObjectName(QStringLiteral("saveButton"));
    connect(saveButton, &QAbstractButton::clicked, this, &EditScheduledWorkDialog::save);
    buttons->addWidget(saveButton);
    if (m_shift) {
        auto *deleteButton = new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Löschen"),
                                                                                  .icon = IconKind::deleteForever,
                                                                                  .background = QColor(0xF44336),
                                                                                  .foreground = Qt::white,
                                                                                  .small = true});
        deleteButton->setObjectName(QStringLiteral("deleteButton"));
        connect(deleteButton, &QAbstractButton::clicked, this, &EditScheduledWorkDialog::remove);
        buttons->addWidget(deleteButton);
    }
    auto *cancelButton =
        new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Abbrechen"), .small = true});
    cancelButton->setObjectName(QStringLiteral("cancelButton"));
    connect(cancelButton, &QAbstractButton::clicked, this, &EditScheduledWorkDialog::closeRequested);
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    layout->addLayout(buttons);
    setMinimumWidth(620);
    showValues();
}

void EditScheduledWorkDialog::pickDate(const QDate &day)
{
    m_start = localWallTime(day, m_start.time());
    m_end = localWallTime(day, m_end.time());
    // An end not after the start lies on the next day: a night shift keeps its length.
    if (m_end <= m_start)
        m_end = localWallTime(day.addDays(1), m_end.time());
    showValues();
}

void EditScheduledWorkDialog::pickStartTime(const QTime &time)
{
    m_start = localWallTime(m_start.date(), time);
    if (m_start > m_end)
        m_end = m_start.addSecs(3600);
    showValues();
}

void EditScheduledWorkDialog::pickEndTime(const QTime &time)
{
    m_end = localWallTime(m_start.date(), time);
    if (m_end <= m_start)
        m_end = localWallTime(m_start.date().addDays(1), time);
    showValues();
}

void EditScheduledWorkDialog::save()
{
    if (!m_worker->validate() || !m_worker->worker())
        return;
    ScheduledWorkData data;
    data.scheduledWorkId = m_shift ? m_shift->scheduledWorkId : QString();
    data.userEmail = m_worker->worker()->email;
    data.startTime = m_start;
    data.endTime = m_end;
    data.remote = m_remote->isChecked();
    if (!m_services.user || m_busy)
        return;
    setBusy(true);
    m_bloc.add(SaveScheduledWork{ScheduledWork(data), *m_services.user, replyHandler()});
}

void EditScheduledWorkDialog::remove()
{
    if (!m_shift || !m_services.user || m_busy)
        return;
    setBusy(true);
    m_bloc.add(DeleteScheduledWork{*m_shift, *m_services.user, replyHandler()});
}

void EditScheduledWorkDialog::setBusy(bool busy)
{
    m_busy = busy;
    for (ContainerIconButton *button : findChildren<ContainerIconButton *>()) {
        if (button->objectName() != QStringLiteral("cancelButton"))
            button->setEnabled(!busy);
    }
}

ScheduledWorkEvent::WriteReply EditScheduledWorkDialog::replyHandler()
{
    // Closes only once the backend confirmed; a failure keeps every value for another try.
    QPointer<EditScheduledWorkDialog> self(this);
    return [self](std::optional<QString> failure) {
        if (!self)
            return;
        self->setBusy(false);
        if (!failure) {
            Q_EMIT self->closeRequested();
            return;
        }
        generateCustomFlushBar(self->window(), *failure, QStringLiteral("Fehler"), true)->show();
    };
}

QCoro::Task<void> EditScheduledWorkDialog::askDate()
{
    QPointer<EditScheduledWorkDialog> self(this);
    const QDate first(2023, 1, 1);
    const QDate last(2100, 1, 1);
    const QDate initial = std::clamp(m_start.date(), first, last);
    const std::optional<QDate> picked = co_await m_services.pickers->pickDate(this, initial, first, last);
    if (self && picked)
        self->pickDate(*picked);
}

QCoro::Task<void> EditScheduledWorkDialog::askStart()
{
    QPointer<EditScheduledWorkDialog> self(this);
    const std::optional<QTime> picked = co_await m_services.pickers->pickTime(this, m_start.time());
    if (self && picked)
        self->pickStartTime(*picked);
}

QCoro::Task<void> EditScheduledWorkDialog::askEnd()
{
    QPointer<EditScheduledWorkDialog> self(this);
    const std::optional<QTime> picked = co_await m_services.pickers->pickTime(this, m_end.time());
    if (self && picked)
        self->pickEndTime(*picked);
}

void EditScheduledWorkDialog::showValues()
{
    m_dateLabel->setText(ScheduledWorkParts::dateText(m_start.date()));
    m_startLabel->setText(ScheduledWorkParts::clockText(m_start.time()));
    m_endLabel->setText(ScheduledWorkParts::clockText(m_end.time()));
    m_endNote->setText(QStringLiteral("endet am Folgetag"));
    m_endNote->setVisible(m_end.date() != m_start.date());
}

QCoro::Task<void> showEditScheduledWorkDialog(QWidget *context, ScheduledWorkBloc &bloc, ScheduledWorkServices services,
                                              ShowEditScheduledWorkDialog request)
{
    std::shared_ptr<DialogService> dialogs = services.dialogs;
    auto *body = new EditScheduledWorkDialog(bloc, std::move(services), std::move(request));
    auto *dialog = new CustomDialog(body, context);
    dialog->setObjectName(QStringLiteral("scheduledWorkDialog"));
    QObject::connect(body, &EditScheduledWorkDialog::closeRequested, dialog, &QDialog::reject);
    co_await dialogs->showDialog(dialog);
}

} // namespace scheduled_work
