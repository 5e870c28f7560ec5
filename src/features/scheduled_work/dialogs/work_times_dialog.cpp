/*
 * Lets the user look through one worker's tracked times of a month and add, correct or delete
 * entries. User actions go as events to the WorkTimesBloc that the dialog creates; its state
 * changes come back through onState, which calls render to redraw the selector, summary and list
 * from the current state. Changes to the plan's workers are passed on to that bloc, and a new
 * change count makes the approvals, if there are any, load again. The plan has to outlive the
 * dialog, while the approvals may go earlier because a QPointer holds them.
 */
#include "features/scheduled_work/dialogs/work_times_dialog.h"

#include <cmath>

#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "branch_repository/branch_repository.h"
#include "components/body_dialog.h"
#include "components/centred_busy_indicator.h"
#include "components/container_icon_button.h"
#include "components/custom_dialog.h"
#include "components/dialog_service.h"
#include "components/discard_from_layout.h"
#include "components/flow_layout.h"
#include "components/flush_bar.h"
#include "components/font_scale.h"
#include "components/form_dialog_column.h"
#include "components/header_buttons.h"
#include "components/icons.h"
#include "components/plain_label.h"
#include "components/theme.h"
#include "components/theme_redraw.h"
#include "core/utils/enum_texts.h"
#include "core/utils/german_date.h"
#include "features/scheduled_work/blocs/approvals_bloc.h"
#include "features/scheduled_work/blocs/scheduled_work_bloc.h"
#include "features/scheduled_work/blocs/work_plan_lookups.h"
#include "features/scheduled_work/blocs/work_time_texts.h"
#include "features/scheduled_work/blocs/work_times_bloc.h"
#include "features/scheduled_work/dialogs/edit_tracked_time_dialog.h"
#include "features/scheduled_work/dialogs/scheduled_work_dialog_parts.h"
#include "features/scheduled_work/dialogs/time_record_parts.h"

namespace scheduled_work {

namespace {

QString workTimesMonthLabel(const QDateTime &month)
{
    return germanMonth(month.date().month()) + QLatin1Char(' ') + QString::number(month.date().year());
}

// Trimming drops the blank left over when one of the two names is missing. With both missing the
// email stands in, so the selector has no empty row for such a user.
QString workTimesWorkerName(const User &user)
{
    const QString name = QString(user.firstName + QLatin1Char(' ') + user.lastName).trimmed();
    return name.isEmpty() ? user.email : name;
}

// The span without the worked time: "seit 08:00 · läuft", "08:00 – 16:00", "22:00 – 30.03. 06:00".
QString workTimesSpan(const TrackedTime &time)
{
    if (!time.endTime)
        return QStringLiteral("seit ") + germanLocalClock(time.startTime) + QStringLiteral(" · läuft");
    // The days are compared in local time, not as stored. A shift from 00:30 to 08:00 German
    // summer time starts at 22:30 UTC the day before, yet it lies within one local day and gets no
    // date in front of its end.
    const QDate startDay = time.startTime.toLocalTime().date();
    const QDate endDay = time.endTime->toLocalTime().date();
    QString span = germanLocalClock(time.startTime) + QStringLiteral(" – ");
    if (endDay != startDay)
        span += endDay.toString(QStringLiteral("dd.MM.")) + QLatin1Char(' ');
    return span + germanLocalClock(*time.endTime);
}

// Judged on the value rounded to one decimal, as it is shown.
double workTimesRounded(double hours)
{
    // 0.06 becomes 0.1, while 0.04 and -0.04 become zero.
    return std::round(hours * 10.0) / 10.0;
}

QWidget *workTimesTile(const QString &name, IconKind icon, const QString &label, const QString &value,
                       const QColor &color, const QString &tooltip = {})
{
    auto *tile = new QWidget();
    tile->setObjectName(name);
    tile->setToolTip(tooltip);
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(0, 0, 16, 0);
    auto *iconLabel = new QLabel();
    iconLabel->setPixmap(kitPixmap(icon, themeColors().primary, 22));
    row->addWidget(iconLabel);
    auto *column = new QVBoxLayout();
    column->setSpacing(0);
    auto *caption = new QLabel(label);
    caption->setFont(fontScaledInItsUnit(caption->font(), 0.85));
    caption->setStyleSheet(QStringLiteral("color: %1;").arg(themeColors().muted.name()));
    auto *valueLabel = new QLabel(value);
    valueLabel->setObjectName(QStringLiteral("valueLabel"));
    makeBold(valueLabel);
    // An invalid colour, the default QColor, leaves the value in the normal text colour.
    if (color.isValid())
        valueLabel->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    column->addWidget(caption);
    column->addWidget(valueLabel);
    row->addLayout(column);
    return tile;
}

// A balance of -0.04 rounds to zero and stays uncoloured, while -0.06 rounds to -0.1 and turns
// red. The invalid colour returned for zero tells workTimesTile to set no style.
QColor workTimesBalanceColour(double hours)
{
    const double rounded = workTimesRounded(hours);
    if (rounded < 0)
        return TimeRecordParts::redAccent();
    if (rounded > 0)
        return TimeRecordParts::green();
    return {};
}

QWidget *trackedTimeStatusChip(TrackedTimeStatus status)
{
    static constexpr std::array texts{"Läuft", "Offen", "Freigegeben", "Abgelehnt"};
    return TimeRecordParts::chip(enumText(status, texts), QColor::fromRgba(trackedTimeStatusColor(status)));
}

} // namespace

WorkTimesDialog::WorkTimesDialog(ScheduledWorkBloc &plan, ApprovalsBloc *approvals, ScheduledWorkServices services,
                                 QWidget *parent)
    : QWidget(parent)
    , m_plan(plan)
    , m_approvals(approvals)
    , m_services(std::move(services))
{
    // Has to exist before the first render at the end of the constructor, because render calls
    // drawn() on it.
    m_themeRedraw = new ThemeRedraw(this, [this] { render(); });
    setObjectName(QStringLiteral("workTimesDialog"));
    // The approvals' repository is preferred and the plan's is used when the dialog is opened
    // without approvals.
    std::shared_ptr<ScheduledWorkRepository> repository = approvals ? approvals->repository() : plan.repository();
    WorkTimesBloc::BranchNamesLoader names;
    if (approvals && approvals->branchRepository()) {
        std::shared_ptr<BranchRepository> branches = approvals->branchRepository();
        // The lambda holds its own shared pointer, so the branch repository stays alive as long as
        // the loader does, even if the approvals go first. Without a branch repository the loader
        // stays empty.
        names = [branches] {
            return loadBranchNames(branches);
        };
    }
    m_workTimes = new WorkTimesBloc(repository, false, names, plan.state().workers, m_services.clock, this);
    // Loads at once only if the new bloc has already settled on a worker. Otherwise the user's
    // choice in the selector is the next event sent.
    if (m_workTimes->state().worker)
        m_workTimes->add(LoadWorkTimes{});

    const QSize limits = dialogConstraits(parent);
    const bool mobile = m_services.isMobile();
    // The limits win over the wished size: with 600 by 700 available the minimum width is 600 and
    // the height 700, with more room they are 680 and 760. The height is fixed so that a long
    // month scrolls inside the list and does not make the dialog grow.
    setMinimumWidth(qMin(limits.width(), 680));
    setFixedHeight(qMin(760, limits.height()));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(24, 20, 24, 20);
    QToolButton *close =
        addDialogHeading(m_layout, QStringLiteral("Arbeitszeiten"),
                         QStringLiteral("Prüfen, korrigieren und ergänzen Sie die Arbeitszeiten Ihrer Mitarbeiter."),
                         QStringLiteral("subtitleLabel"), 1.0, 19);
    connect(close, &QToolButton::clicked, this, &WorkTimesDialog::closeRequested);

    // The cast gives both branches of the conditional a common type. On mobile the month row goes
    // below the selector, otherwise beside it.
    QBoxLayout *controls = mobile ? static_cast<QBoxLayout *>(new QVBoxLayout()) : new QHBoxLayout();
    m_workerSelector = new QComboBox();
    m_workerSelector->setObjectName(QStringLiteral("workerSelectorCombo"));
    m_workerSelector->setToolTip(QStringLiteral("Mitarbeiter auswählen"));
    // activated is emitted for a choice by the user and not for setCurrentIndex, so refilling the
    // selector in renderWorkers sends no event. The range check skips the extra row that
    // renderWorkers may append: with 5 workers it has index 5, which belongs to no entry of the
    // list.
    connect(m_workerSelector, &QComboBox::activated, this, [this](int index) {
        const QList<User> &workers = m_workTimes->state().workers;
        if (index >= 0 && index < workers.size())
            m_workTimes->add(SelectWorkTimesWorker{workers[index]});
    });
    controls->addWidget(m_workerSelector, 1);
    auto *monthRow = new QHBoxLayout();
    m_previous = new QToolButton();
    m_previous->setObjectName(QStringLiteral("previousMonthButton"));
    m_previous->setToolTip(QStringLiteral("Vorheriger Monat"));
    m_previous->setIcon(kitIcon(IconKind::chevronLeft, themeColors().onSurface));
    m_previous->setAutoRaise(true);
    m_monthLabel = new QLabel();
    m_monthLabel->setObjectName(QStringLiteral("monthLabel"));
    m_monthLabel->setAlignment(Qt::AlignCenter);
    m_monthLabel->setFixedWidth(140);
    makeBold(m_monthLabel);
    m_next = new QToolButton();
    m_next->setObjectName(QStringLiteral("nextMonthButton"));
    m_next->setToolTip(QStringLiteral("Nächster Monat"));
    m_next->setIcon(kitIcon(IconKind::chevronRight, themeColors().onSurface));
    m_next->setAutoRaise(true);
    connect(m_previous, &QToolButton::clicked, this, [this] { m_workTimes->add(ChangeWorkTimesMonth{-1}); });
    connect(m_next, &QToolButton::clicked, this, [this] { m_workTimes->add(ChangeWorkTimesMonth{1}); });
    monthRow->addWidget(m_previous);
    monthRow->addWidget(m_monthLabel, mobile ? 1 : 0);
    monthRow->addWidget(m_next);
    controls->addItem(monthRow);
    m_layout->addLayout(controls);
    m_summary = new QWidget();
    m_summary->setObjectName(QStringLiteral("summaryLine"));
    m_summary->setLayout(new FlowLayout());
    m_layout->addWidget(m_summary);
    m_progress = new QProgressBar();
    m_progress->setObjectName(QStringLiteral("workTimesProgressBar"));
    // A range from 0 to 0 makes Qt show a running busy bar without a percentage.
    m_progress->setRange(0, 0);
    m_progress->setTextVisible(false);
    m_progress->setFixedHeight(3);
    // The hidden bar keeps its 3 pixels, so the list below does not jump when a reload starts or
    // ends.
    QSizePolicy keep = m_progress->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_progress->setSizePolicy(keep);
    m_layout->addWidget(m_progress);
    m_listHolder = new QVBoxLayout();
    m_layout->addLayout(m_listHolder, 1);
    m_add = new ContainerIconButton(ContainerIconButton::Options{
        .text = QStringLiteral("Zeit nachtragen"), .icon = IconKind::add, .expand = mobile});
    m_add->setObjectName(QStringLiteral("addWorkTimeButton"));
    connect(m_add, &QAbstractButton::clicked, this, [this] { editEntry(std::nullopt); });
    m_layout->addWidget(m_add, 0, mobile ? Qt::Alignment() : Qt::AlignLeft);

    // The plan's state also changes for other reasons, so the event is sent only when the worker
    // lists differ.
    connect(&m_plan, &BlocBase::stateChanged, this, [this] {
        if (m_plan.state().workers != m_workTimes->state().workers)
            m_workTimes->add(WorkTimesWorkersChanged{m_plan.state().workers});
    });
    connect(m_workTimes, &BlocBase::stateChanged, this, &WorkTimesDialog::onState);
    // Draws the starting state, since the handlers above run only on later changes.
    render();
}

WorkTimesDialog::~WorkTimesDialog()
{
    // The bloc is a child object and is deleted only in the base class destructor, when the
    // members of this class are already gone. It is closed here, while they still exist.
    m_workTimes->close();
}

void WorkTimesDialog::onState()
{
    const WorkTimesState &state = m_workTimes->state();
    // The count tells a stored change from other state changes such as loading, so the approvals
    // are reloaded once per new count and not on each redraw. The count is remembered even without
    // approvals.
    if (state.changeCount != m_seenChangeCount) {
        m_seenChangeCount = state.changeCount;
        if (m_approvals)
            m_approvals->add(LoadApprovals{});
    }
    // A failed action is reported on top and leaves the list standing, unlike a failed load, for
    // which buildList replaces the list by the failure message.
    if (state.actionError)
        generateCustomFlushBar(this, *state.actionError, QStringLiteral("Fehler"), true)->show();
    render();
}

void WorkTimesDialog::render()
{
    m_themeRedraw->drawn();
    const WorkTimesState &state = m_workTimes->state();
    renderWorkers(state);
    m_monthLabel->setText(workTimesMonthLabel(state.month));
    // Future months cannot be reached: in July the button works while June is shown and is
    // disabled once July is.
    m_next->setEnabled(state.month < WorkTimesState::firstOfMonth(m_services.now()));
    renderSummary(state);
    // The bar is for reloading while entries are on display. A load with nothing to show yet gets
    // the busy indicator from buildList instead, so the two do not appear together.
    m_progress->setVisible(state.status == WorkTimesStatus::loading && !state.trackedTimes.isEmpty());
    // The list is built anew on each render. The old widget has to leave the layout before m_list
    // is overwritten, or it would stay on screen with no pointer left to remove it.
    discardFromLayout(m_listHolder, m_list);
    m_list = buildList(state);
    m_listHolder->addWidget(m_list, 1);
    // A new entry is made for the selected worker, so without one there is nothing to add to.
    m_add->setVisible(state.worker.has_value());
}

// Rows 0 to workers.size() - 1 match the indexes of state.workers, which the selector's handler
// relies on. Extra rows may therefore only be appended at the end.
void WorkTimesDialog::renderWorkers(const WorkTimesState &state)
{
    m_workerSelector->clear();
    int current = -1;
    for (int i = 0; i < state.workers.size(); ++i) {
        m_workerSelector->addItem(workTimesWorkerName(state.workers[i]));
        // Workers are matched by email, so the selection survives a reloaded list in which the
        // other fields of the user have changed.
        if (state.worker && state.workers[i].email == state.worker->email)
            current = i;
    }
    // A selected worker who is not in the list still gets a row, so the selector keeps naming the
    // person whose times are shown. With 3 workers that is row 3.
    if (state.worker && current < 0) {
        m_workerSelector->addItem(workTimesWorkerName(*state.worker));
        current = m_workerSelector->count() - 1;
    }
    if (!state.worker) {
        m_workerSelector->addItem(QStringLiteral("Mitarbeiter auswählen"));
        current = m_workerSelector->count() - 1;
    }
    m_workerSelector->setCurrentIndex(current);
    m_workerSelector->setEnabled(!state.workers.isEmpty());
}

void WorkTimesDialog::renderSummary(const WorkTimesState &state)
{
    QLayout *flow = m_summary->layout();
    // The old tiles are removed first, also when no summary follows, so that nothing outdated is
    // left in the hidden line.
    deleteLayoutItems(flow);
    const bool showSummary = state.summary && state.status != WorkTimesStatus::error;
    m_summary->setVisible(showSummary);
    if (showSummary) {
        const TrackedTimeSummary &summary = *state.summary;
        flow->addWidget(workTimesTile(QStringLiteral("trackedTile"), IconKind::update, QStringLiteral("Ist"),
                                      formatHours(summary.trackedHours), {}));
        flow->addWidget(workTimesTile(QStringLiteral("targetTile"), IconKind::check, QStringLiteral("Soll"),
                                      formatHours(summary.targetHours), {}));
        flow->addWidget(workTimesTile(QStringLiteral("balanceTile"), IconKind::euro, QStringLiteral("Saldo Monat"),
                                      formatHours(summary.balanceHours, true),
                                      workTimesBalanceColour(summary.balanceHours)));
        // Turns orange from 0.1 hours after rounding: 0.06 pending hours count as 0.1 and are
        // coloured, 0.04 count as 0 and are not.
        flow->addWidget(
            workTimesTile(QStringLiteral("pendingTile"), IconKind::warning, QStringLiteral("Offen"),
                          formatHours(summary.pendingHours),
                          workTimesRounded(summary.pendingHours) >= 0.1 ? TimeRecordParts::orange() : QColor()));
        flow->addWidget(workTimesTile(
            QStringLiteral("totalBalanceTile"), IconKind::cash, QStringLiteral("Gesamtsaldo"),
            formatHours(summary.totalBalanceHours, true), workTimesBalanceColour(summary.totalBalanceHours),
            summary.balanceSince ? QStringLiteral("Fortlaufender Saldo seit ") + germanDate(*summary.balanceSince)
                                 : QStringLiteral("Fortlaufender Saldo")));
    }
}

// The order of the checks matters. An error wins over entries still held in the state, and a
// reload with entries falls through to the cards, so they stay visible meanwhile. "Keine
// Arbeitszeiten" appears only when a worker is chosen and no load is running. The result has no
// parent until render adds it to the layout.
QWidget *WorkTimesDialog::buildList(const WorkTimesState &state)
{
    if (state.status == WorkTimesStatus::error) {
        return TimeRecordParts::failureElement(state.message, [this] { m_workTimes->add(LoadWorkTimes{}); });
    }
    if (!state.worker || state.status == WorkTimesStatus::initial ||
        (state.status == WorkTimesStatus::loading && state.trackedTimes.isEmpty()))
        return centredBusyIndicator(QStringLiteral("workTimesBusyIndicator"));
    if (state.trackedTimes.isEmpty())
        return TimeRecordParts::messageElement(IconKind::update,
                                               QStringLiteral("Keine Arbeitszeiten in diesem Monat."));
    QList<QWidget *> cards;
    for (const TrackedTime &time : state.trackedTimes)
        cards.append(workTimeCard(time, state.branchNames));
    return TimeRecordParts::cardList(QStringLiteral("workTimesList"), cards);
}

QFrame *WorkTimesDialog::workTimeCard(const TrackedTime &time, const std::map<int, QString> &branchNames)
{
    QHBoxLayout *row = nullptr;
    QFrame *card = TimeRecordParts::card(QStringLiteral("workTimeCard"), row);
    auto *lines = new QVBoxLayout();
    lines->setSpacing(3);
    auto *heading = new QHBoxLayout();
    const QString day = formatWorkDay(time.startTime.toLocalTime().date());
    auto *dayLabel = new QLabel(day);
    dayLabel->setObjectName(QStringLiteral("dayLabel"));
    makeBold(dayLabel);
    heading->addWidget(dayLabel);
    heading->addWidget(trackedTimeStatusChip(time.status));
    heading->addStretch();
    lines->addLayout(heading);
    const QString span = workTimesSpan(time);
    // `span` is kept without the worked time because the delete question below quotes it, while
    // the card's own line adds the duration if there is one.
    QString spanLine = span;
    if (const auto worked = time.workedDuration())
        spanLine += QStringLiteral(" · ") + formatWorkDuration(*worked);
    auto *spanLabel = new QLabel(spanLine);
    spanLabel->setObjectName(QStringLiteral("spanLabel"));
    lines->addWidget(spanLabel);
    if (QWidget *pause = TimeRecordParts::pauseRow(time, QStringLiteral(" Min. gesetzl. Pause"), QString()))
        lines->addWidget(pause);
    lines->addWidget(TimeRecordParts::verificationRow(time, branchNames));
    row->addLayout(lines, 1);
    ContainerIconButton *edit =
        smallIconButton(IconKind::edit, QStringLiteral("Bearbeiten"), QStringLiteral("editWorkTimeButton"));
    ContainerIconButton *remove = smallIconButton(IconKind::deleteForever, QStringLiteral("Löschen"),
                                                  QStringLiteral("deleteWorkTimeButton"), TimeRecordParts::redAccent());
    // The entry is captured by value, since `time` refers to an element of the bloc's state, which
    // can be replaced before the click.
    connect(edit, &QAbstractButton::clicked, this, [this, time] { editEntry(time); });
    const QString text = QStringLiteral("Die Arbeitszeit vom ") + day + QStringLiteral(" (") + span +
                         QStringLiteral(") wird gelöscht. Diese Aktion kann nicht mehr rückgängig gemacht "
                                        "werden!");
    connect(remove, &QAbstractButton::clicked, this, [this, time, text] { deleteEntry(time, text); });
    row->addWidget(edit, 0, Qt::AlignVCenter);
    row->addWidget(remove, 0, Qt::AlignVCenter);
    return card;
}

// The parameters are taken by value because the coroutine goes on after the click handler has
// returned, and a redraw may delete the card with its captured copies while the question is open.
QCoro::Task<void> WorkTimesDialog::deleteEntry(TrackedTime time, QString text)
{
    // The dialog can be destroyed while the question is open. The guard has to be tested after the
    // wait and before a member is touched.
    QPointer<WorkTimesDialog> self(this);
    // A copy of its own keeps the service alive through the wait, even if the dialog and
    // m_services go.
    std::shared_ptr<DialogService> dialogs = m_services.dialogs;
    const bool confirmed = co_await confirmWorkTimeDelete(this, *dialogs, text);
    if (!self || !confirmed)
        co_return;
    self->m_workTimes->add(DeleteWorkTime{time, {}});
}

// Without `time` a new entry is started for the selected worker in the month on display. The edit
// dialog works on the same bloc, so its changes arrive through onState and nothing is left to do
// after the wait.
QCoro::Task<void> WorkTimesDialog::editEntry(std::optional<TrackedTime> time)
{
    // A copy, not a reference: the bloc may move on to another state while the edit dialog is
    // open.
    const WorkTimesState state = m_workTimes->state();
    if (time) {
        co_await showEditTrackedTimeDialog(this, *m_workTimes, m_services, time);
    } else {
        const std::optional<QDate> month = state.month.date();
        co_await showEditTrackedTimeDialog(this, *m_workTimes, m_services, std::nullopt, state.worker, month);
    }
}

QCoro::Task<void> showWorkTimesDialog(QWidget *context, ScheduledWorkBloc &plan, ApprovalsBloc *approvals,
                                      ScheduledWorkServices services)
{
    // Has to be copied before `services` is moved into the dialog, because the moved-from pointer
    // would be empty.
    std::shared_ptr<DialogService> dialogs = services.dialogs;
    auto *body = new WorkTimesDialog(plan, approvals, std::move(services), context);
    co_await showClosableDialog(context, dialogs, body, QStringLiteral("workTimesDialogFrame"));
}

} // namespace scheduled_work
