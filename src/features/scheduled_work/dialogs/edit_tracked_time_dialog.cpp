#include "features/scheduled_work/dialogs/edit_tracked_time_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "components/body_dialog.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/custom_text_field.h"
#include "components/date_time_pickers.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/editor_page.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/form_dialog_column.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "core/utils/german_date.h"
#include "features/scheduled_work/blocs/work_time_texts.h"
#include "features/scheduled_work/blocs/work_times_bloc.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"

namespace scheduled_work {

namespace {

// First and last name joined and trimmed; the e-mail when that is empty.
QString trackedTimeWorkerName(const User &user)
{
    const QString name = QString(user.firstName + u' ' + user.lastName).trimmed();
    return name.isEmpty() ? user.email : name;
}

} // namespace

EditTrackedTimeDialog::EditTrackedTimeDialog(WorkTimesBloc &bloc, ScheduledWorkServices services,
                                             std::optional<TrackedTime> trackedTime, std::optional<User> worker,
                                             std::optional<QDate> month, QWidget *parent)
    : QWidget(parent)
    , m_bloc(bloc)
    , m_services(std::move(services))
    , m_trackedTime(std::move(trackedTime))
{
    setObjectName(QStringLiteral("editTrackedTimeDialog"));
    const QDateTime now = m_services.now();
    m_form = m_trackedTime ? TrackedTimeForm::forExisting(*m_trackedTime, now) : TrackedTimeForm::forNew(month, now);
    m_form.deductLegalBreaks = m_bloc.state().deductLegalBreaks;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 20);
    QString subtitle = QStringLiteral("Tragen Sie eine Arbeitszeit nach. Sie ist sofort freigegeben.");
    if (m_trackedTime) {
        const QString name =
            m_trackedTime->user ? trackedTimeWorkerName(*m_trackedTime->user) : m_trackedTime->userEmail;
        subtitle = name + QStringLiteral(" · Der Status bleibt unverändert.");
    }
    QToolButton *close = addDialogHeading(
        layout, m_trackedTime ? QStringLiteral("Arbeitszeit bearbeiten") : QStringLiteral("Zeit nachtragen"), subtitle,
        QStringLiteral("subtitleLabel"), 1.0, 19);
    connect(close, &QToolButton::clicked, this, [this] { Q_EMIT finished(false); });

    if (!m_trackedTime) {
        WorkTimesBloc *holder = &m_bloc;
        m_worker = new WorkerPickerField([holder] { return holder->state().workers; }, &trackedTimeWorkerName, worker);
        connect(m_worker, &WorkerPickerField::workerChanged, this, &EditTrackedTimeDialog::refresh);
        layout->addWidget(m_worker);
    }

    m_pickers = ScheduledWorkParts::timeRangePickers(true);
    layout->addWidget(m_pickers.row);
    connect(m_pickers.date.button, &QToolButton::clicked, this, [this] { askDate(); });
    connect(m_pickers.start.button, &QToolButton::clicked, this, [this] { askTime(0); });
    connect(m_pickers.end.button, &QToolButton::clicked, this, [this] { askTime(1); });

    buildPauseSection(layout);
    m_status = new QLabel();
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setWordWrap(true);
    makeBold(m_status);
    layout->addWidget(m_status);

    buildButtons(layout);
    setMinimumWidth(560);
    rebuildPauses();
    refresh();
}

void EditTrackedTimeDialog::buildPauseSection(QVBoxLayout *layout)
{
    auto *pauseHeader = new QHBoxLayout();
    pauseHeader->addWidget(formHeading(QStringLiteral("Pausen")));
    pauseHeader->addStretch();
    m_addPause = new QToolButton();
    m_addPause->setObjectName(QStringLiteral("addPauseButton"));
    m_addPause->setIcon(kitIcon(IconKind::add, themeColors().onPrimary));
    m_addPause->setFixedSize(40, 40);
    m_addPause->setToolTip(QStringLiteral("Pause hinzufügen"));
    m_addPause->setStyleSheet(
        QStringLiteral("QToolButton { background: %1; border-radius: 8px; }").arg(themeColors().primary.name()));
    connect(m_addPause, &QToolButton::clicked, this, &EditTrackedTimeDialog::addPause);
    pauseHeader->addWidget(m_addPause);
    layout->addLayout(pauseHeader);
    m_pauseRows = new QVBoxLayout();
    layout->addLayout(m_pauseRows);
    m_runningNote =
        formExplanation(QStringLiteral("Eine Pause läuft noch. Pausen können erst nach ihrem Ende bearbeitet werden."));
    m_runningNote->setObjectName(QStringLiteral("runningPauseNote"));
    layout->addWidget(m_runningNote);
}

void EditTrackedTimeDialog::buildButtons(QVBoxLayout *layout)
{
    auto *buttonBox = new QWidget();
    // Stacked at full width on a narrow window, else side by side and wrapping when short of room.
    QLayout *buttons = m_services.isMobile() ? static_cast<QLayout *>(new QVBoxLayout(buttonBox))
                                             : static_cast<QLayout *>(new FlowLayout(buttonBox, 20, 10));
    buttons->setContentsMargins(0, 8, 0, 0);
    if (m_services.isMobile())
        buttons->setSpacing(10);
    m_save = new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Arbeitszeit"),
                                                                  .saveIcon = true,
                                                                  .saveSuffix = true,
                                                                  .small = true,
                                                                  .expand = m_services.isMobile()});
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(m_save, &QAbstractButton::clicked, this, &EditTrackedTimeDialog::save);
    buttons->addWidget(m_save);
    auto *cancel = new ContainerIconButton(ContainerIconButton::Options{
        .text = QStringLiteral("Abbrechen"), .small = true, .expand = m_services.isMobile()});
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QAbstractButton::clicked, this, [this] { Q_EMIT finished(false); });
    buttons->addWidget(cancel);
    if (m_trackedTime) {
        m_delete = new ContainerIconButton(ContainerIconButton::Options{.text = QStringLiteral("Löschen"),
                                                                        .background = QColor(0xF44336),
                                                                        .foreground = Qt::white,
                                                                        .small = true,
                                                                        .expand = m_services.isMobile()});
        m_delete->setObjectName(QStringLiteral("deleteButton"));
        connect(m_delete, &QAbstractButton::clicked, this, [this] { remove(); });
        buttons->addWidget(m_delete);
    }
    layout->addWidget(buttonBox);
}

QString EditTrackedTimeDialog::statusText() const
{
    const QDateTime now = m_services.now();
    return m_form.validate(now).value_or(m_form.preview(now));
}

bool EditTrackedTimeDialog::canSave() const
{
    return !m_busy && !m_form.validate(m_services.now());
}

void EditTrackedTimeDialog::pickDate(const QDate &day)
{
    m_form.date = day;
    refresh();
}

void EditTrackedTimeDialog::pickStartTime(const QTime &time)
{
    m_form.startTime = time;
    refresh();
}

void EditTrackedTimeDialog::pickEndTime(const QTime &time)
{
    m_form.endTime = time;
    refresh();
}

void EditTrackedTimeDialog::addPause()
{
    if (m_form.hasRunningPause())
        return;
    m_form.pauses.append(m_form.suggestPause(m_services.now()));
    rebuildPauses();
    refresh();
}

void EditTrackedTimeDialog::setPause(int row, std::optional<QTime> start, std::optional<QTime> end)
{
    if (row < 0 || row >= m_form.pauses.size() || m_form.hasRunningPause())
        return;
    if (start)
        m_form.pauses[row].start = *start;
    if (end)
        m_form.pauses[row].end = *end;
    rebuildPauses();
    refresh();
}

void EditTrackedTimeDialog::removePause(int row)
{
    if (row < 0 || row >= m_form.pauses.size() || m_form.hasRunningPause())
        return;
    m_form.pauses.removeAt(row);
    rebuildPauses();
    refresh();
}

void EditTrackedTimeDialog::save()
{
    if (!canSave())
        return;
    TrackedTime record;
    if (m_trackedTime) {
        const QList<Pause> pauses = m_form.hasRunningPause() ? m_trackedTime->pauses : m_form.resolvedPauses();
        record = m_trackedTime->copyWith(m_form.start(), m_form.end(), pauses);
    } else {
        TrackedTimeData data;
        data.userEmail = m_worker->worker()->email;
        data.startTime = m_form.start();
        data.endTime = m_form.end();
        data.verificationMethodStart = VerificationMethod::manual;
        data.verificationMethodEnd = VerificationMethod::manual;
        data.status = TrackedTimeStatus::pending;
        data.pauses = m_form.resolvedPauses();
        record = TrackedTime(data);
    }
    setBusy(true);
    m_bloc.add(SaveWorkTime{record, m_trackedTime, replyHandler()});
}

QCoro::Task<void> EditTrackedTimeDialog::remove()
{
    if (!m_trackedTime || m_busy)
        co_return;
    QPointer<EditTrackedTimeDialog> self(this);
    const QDateTime start = m_trackedTime->startTime.toLocalTime();
    const QString text =
        QStringLiteral("Die Arbeitszeit vom ") + formatWorkDay(start.date()) + QStringLiteral(" (") +
        germanClock(start.time()) + QStringLiteral(" – ") +
        (m_trackedTime->endTime ? germanLocalClock(*m_trackedTime->endTime) : QStringLiteral("läuft")) +
        QStringLiteral(") wird gelöscht. Diese Aktion kann nicht mehr rückgängig gemacht werden!");
    std::shared_ptr<DialogService> dialogs = m_services.dialogs;
    const bool confirmed = co_await confirmWorkTimeDelete(this, *dialogs, text);
    if (!self || !confirmed || self->m_busy)
        co_return;
    self->setBusy(true);
    self->m_bloc.add(DeleteWorkTime{*self->m_trackedTime, self->replyHandler()});
}

std::function<void(std::optional<QString>)> EditTrackedTimeDialog::replyHandler()
{
    return ScheduledWorkParts::closingReply(
        this, [this] { setBusy(false); }, [this] { Q_EMIT finished(true); });
}

QCoro::Task<void> EditTrackedTimeDialog::askDate()
{
    QPointer<EditTrackedTimeDialog> self(this);
    const QDate first(2023, 1, 1);
    const QDate last = m_services.now().date();
    // A later month's default day lies after the last pickable day: the picker opens on its last day.
    const QDate initial = std::clamp(m_form.date, first, std::max(first, last));
    const std::optional<QDate> picked = co_await m_services.pickers->pickDate(this, initial, first, last);
    if (self && picked)
        self->pickDate(*picked);
}

QCoro::Task<void> EditTrackedTimeDialog::askTime(int which)
{
    QPointer<EditTrackedTimeDialog> self(this);
    const QTime initial = which == 0 ? m_form.startTime : m_form.endTime;
    const std::optional<QTime> picked = co_await m_services.pickers->pickTime(this, initial);
    if (!self || !picked)
        co_return;
    if (which == 0)
        self->pickStartTime(*picked);
    else
        self->pickEndTime(*picked);
}

QCoro::Task<void> EditTrackedTimeDialog::askPauseTime(int row, bool start)
{
    if (row < 0 || row >= m_form.pauses.size())
        co_return;
    QPointer<EditTrackedTimeDialog> self(this);
    const PauseRow current = m_form.pauses[row];
    const QTime initial = start ? current.start : current.end.value_or(current.start);
    const std::optional<QTime> picked = co_await m_services.pickers->pickTime(this, initial);
    if (!self || !picked)
        co_return;
    if (start)
        self->setPause(row, *picked, std::nullopt);
    else
        self->setPause(row, std::nullopt, *picked);
}

void EditTrackedTimeDialog::rebuildPauses()
{
    deleteLayoutItems(m_pauseRows);
    const bool editable = !m_form.hasRunningPause();
    if (m_form.pauses.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Keine Pausen"));
        none->setObjectName(QStringLiteral("noPausesLabel"));
        QPalette grey = none->palette();
        grey.setColor(QPalette::WindowText, themeColors().muted);
        none->setPalette(grey);
        m_pauseRows->addWidget(none);
    }
    for (int index = 0; index < m_form.pauses.size(); ++index) {
        const PauseRow &pause = m_form.pauses[index];
        auto *row = new QWidget();
        row->setObjectName(QStringLiteral("pauseRow%1").arg(index));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->addWidget(new QLabel(QStringLiteral("Pause")));
        auto *startChip = new QPushButton(germanClock(pause.start));
        startChip->setObjectName(QStringLiteral("pauseStartChip"));
        auto *endChip = new QPushButton(pause.end ? germanClock(*pause.end) : QStringLiteral("läuft"));
        endChip->setObjectName(QStringLiteral("pauseEndChip"));
        for (QPushButton *chip : {startChip, endChip}) {
            chip->setFlat(!editable);
            chip->setEnabled(editable);
        }
        if (editable) {
            startChip->setToolTip(QStringLiteral("Pausenbeginn wählen"));
            endChip->setToolTip(QStringLiteral("Pausenende wählen"));
            connect(startChip, &QPushButton::clicked, this, [this, index] { askPauseTime(index, true); });
            connect(endChip, &QPushButton::clicked, this, [this, index] { askPauseTime(index, false); });
        }
        line->addWidget(startChip);
        line->addWidget(new QLabel(QStringLiteral("–")));
        line->addWidget(endChip);
        line->addStretch();
        if (editable) {
            auto *remove = new QToolButton();
            remove->setObjectName(QStringLiteral("removePauseButton"));
            remove->setIcon(kitIcon(IconKind::deleteForever, QColor(0xF44336)));
            remove->setAutoRaise(true);
            remove->setToolTip(QStringLiteral("Pause entfernen"));
            connect(remove, &QToolButton::clicked, this, [this, index] { removePause(index); });
            line->addWidget(remove);
        }
        m_pauseRows->addWidget(row);
    }
}

void EditTrackedTimeDialog::refresh()
{
    if (m_worker)
        m_form.workerSelected = m_worker->worker().has_value();
    m_pickers.date.value->setText(germanDate(m_form.date));
    m_pickers.start.value->setText(germanClock(m_form.startTime));
    m_pickers.end.value->setText(m_form.isRunning() ? QStringLiteral("läuft noch") : germanClock(m_form.endTime));
    m_pickers.end.button->setEnabled(!m_form.isRunning());
    m_pickers.end.button->setToolTip(m_form.isRunning() ? QString() : QStringLiteral("Ende wählen"));
    m_pickers.endNote->setVisible(m_form.endsNextDay());
    m_addPause->setVisible(!m_form.hasRunningPause());
    m_runningNote->setVisible(m_form.hasRunningPause());
    const std::optional<QString> problem = m_form.validate(m_services.now());
    m_status->setText(problem.value_or(m_form.preview(m_services.now())));
    setTextColor(m_status, problem ? themeColors().error : themeColors().onSurface);
    m_save->setEnabled(!m_busy && !problem);
    if (m_delete)
        m_delete->setEnabled(!m_busy);
}

void EditTrackedTimeDialog::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

QCoro::Task<bool> showEditTrackedTimeDialog(QWidget *context, WorkTimesBloc &bloc, ScheduledWorkServices services,
                                            std::optional<TrackedTime> trackedTime, std::optional<User> worker,
                                            std::optional<QDate> month)
{
    std::shared_ptr<DialogService> dialogs = services.dialogs;
    auto *body = new EditTrackedTimeDialog(bloc, std::move(services), std::move(trackedTime), std::move(worker), month);
    co_return co_await showFinishingDialog(context, dialogs, body, QStringLiteral("trackedTimeDialog"));
}

QCoro::Task<bool> confirmWorkTimeDelete(QWidget *context, DialogService &dialogs, QString text)
{
    DeleteDialogRequest request;
    request.noun = QStringLiteral("Arbeitszeit");
    request.article = QStringLiteral("die");
    request.customMessage = text;
    co_return co_await dialogs.showDeleteDialog(context, request);
}

} // namespace scheduled_work
