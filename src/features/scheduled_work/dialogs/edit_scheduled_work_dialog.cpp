#include "features/scheduled_work/dialogs/edit_scheduled_work_dialog.h"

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
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_dialog_column.h"
#include "components/icons.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "features/scheduled_work/blocs/tracked_time_rules.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"

namespace scheduled_work {

using namespace ScheduledWorkEvent;

EditScheduledWorkDialog::EditScheduledWorkDialog(ScheduledWorkBloc &bloc, ScheduledWorkServices services,
                                                 ShowEditScheduledWorkDialog request, QWidget *parent)
    : PlanEditorDialog(bloc, std::move(services), parent)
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

    QVBoxLayout *layout = buildHead(m_shift ? QStringLiteral("Einsatz bearbeiten") : QStringLiteral("Einsatz planen"),
                                    QStringLiteral("Planen Sie, wann welcher Mitarbeiter im Einsatz ist."),
                                    m_shift ? m_shift->user : std::nullopt);

    m_pickers = ScheduledWorkParts::timeRangePickers(true);
    layout->addWidget(m_pickers.row);
    connect(m_pickers.date.button, &QToolButton::clicked, this, [this] { askDate(); });
    connect(m_pickers.start.button, &QToolButton::clicked, this, [this] { askStart(); });
    connect(m_pickers.end.button, &QToolButton::clicked, this, [this] { askEnd(); });

    m_remote = new QCheckBox(QStringLiteral("Remote"));
    m_remote->setObjectName(QStringLiteral("remoteCheckBox"));
    m_remote->setChecked(m_shift && m_shift->remote);
    layout->addWidget(m_remote);

    addButtons(layout, QStringLiteral("Einsatz"), m_shift.has_value());
    setMinimumWidth(620);
    showValues();
}

void EditScheduledWorkDialog::pickDate(const QDate &day)
{
    moveRangeToDay(m_start, m_end, day);
    showValues();
}

void EditScheduledWorkDialog::pickStartTime(const QTime &time)
{
    moveRangeStart(m_start, m_end, m_start.date(), time);
    showValues();
}

void EditScheduledWorkDialog::pickEndTime(const QTime &time)
{
    moveRangeEnd(m_start, m_end, m_start.date(), time);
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
    m_pickers.date.value->setText(germanDate(m_start.date()));
    m_pickers.start.value->setText(germanClock(m_start.time()));
    m_pickers.end.value->setText(germanClock(m_end.time()));
    m_pickers.endNote->setVisible(m_end.date() != m_start.date());
}

QCoro::Task<void> showEditScheduledWorkDialog(QWidget *context, ScheduledWorkBloc &bloc, ScheduledWorkServices services,
                                              ShowEditScheduledWorkDialog request)
{
    std::shared_ptr<DialogService> dialogs = services.dialogs;
    auto *body = new EditScheduledWorkDialog(bloc, std::move(services), std::move(request));
    co_await showClosableDialog(context, dialogs, body, QStringLiteral("scheduledWorkDialog"));
}

} // namespace scheduled_work
