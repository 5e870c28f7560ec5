#include "features/scheduled_work/blocs/work_times_bloc.h"

#include <algorithm>

#include "api_repository/api_error.h"
#include "core/bloc/state_with_status.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "features/scheduled_work/blocs/work_plan_error_text.h"
#include "features/scheduled_work/blocs/work_plan_lookups.h"
#include "features/scheduled_work/blocs/write_reply.h"
#include "scheduled_work_repository/api_time_terminal_repository.h"
#include "scheduled_work_repository/scheduled_work_repository.h"

namespace scheduled_work {

QDateTime WorkTimesState::firstOfMonth(const QDateTime &date)
{
    const QDate day = date.toLocalTime().date();
    return QDateTime(QDate(day.year(), day.month(), 1), QTime(0, 0));
}

QString workTimesErrorMessage(const std::exception &error)
{
    return workPlanErrorText(
        error, QStringLiteral("Für diesen Zeitraum gibt es schon eine Arbeitszeit dieses Mitarbeiters."),
        [](const ApiError &api) -> std::optional<QString> {
            const std::optional<QString> message = ApiTimeTerminalRepository::serverMessage(api.errors());
            if (!message)
                return std::nullopt;
            static const std::map<QString, QString> translations{
                {QStringLiteral("End time must be after the start time."),
                 QStringLiteral("Das Ende muss nach dem Beginn liegen.")},
                {QStringLiteral("End time must not be in the future."),
                 QStringLiteral("Das Ende darf nicht in der Zukunft liegen.")},
                {QStringLiteral("The end of a pause must be after its start."),
                 QStringLiteral("Das Ende einer Pause muss nach ihrem Beginn liegen.")},
                {QStringLiteral("Pauses must lie within the tracked time."),
                 QStringLiteral("Pausen müssen innerhalb der Arbeitszeit liegen.")},
                {QStringLiteral("Pauses must not overlap."), QStringLiteral("Pausen dürfen sich nicht überschneiden.")},
            };
            const auto it = translations.find(*message);
            return it == translations.end() ? *message : it->second;
        });
}

WorkTimesBloc::WorkTimesBloc(std::shared_ptr<ScheduledWorkRepository> repository, bool deductLegalBreaks,
                             BranchNamesLoader branchNames, QList<User> workers, Clock clock, QObject *parent)
    : Bloc<WorkTimesState>(QStringLiteral("WorkTimesBloc"), {}, parent)
    , m_repository(std::move(repository))
    , m_branchNamesLoader(std::move(branchNames))
{
    WorkTimesState initial;
    initial.workers = workers;
    if (!workers.isEmpty())
        initial.worker = workers.first();
    initial.month = WorkTimesState::firstOfMonth(clock ? clock() : QDateTime::currentDateTime());
    initial.deductLegalBreaks = deductLegalBreaks;
    emitState(initial);
}

void WorkTimesBloc::add(const LoadWorkTimes &)
{
    run(onLoad(), QStringLiteral("LoadWorkTimes"));
}

void WorkTimesBloc::add(const WorkTimesWorkersChanged &event)
{
    std::optional<User> worker = state().worker;
    if (!worker && !event.workers.isEmpty())
        worker = event.workers.first();
    WorkTimesState next = state().next();
    next.workers = event.workers;
    next.worker = worker;
    emitState(next);
    if (worker && state().status == WorkTimesStatus::initial)
        add(LoadWorkTimes{});
}

void WorkTimesBloc::add(const SelectWorkTimesWorker &event)
{
    openMonth(event.worker, state().month);
}

void WorkTimesBloc::add(const ChangeWorkTimesMonth &event)
{
    const QDate first = state().month.date().addMonths(event.delta);
    openMonth(state().worker, QDateTime(first, QTime(0, 0)));
}

void WorkTimesBloc::openMonth(std::optional<User> worker, QDateTime month)
{
    WorkTimesState next = state().next();
    next.worker = std::move(worker);
    next.month = std::move(month);
    next.trackedTimes.clear();
    next.summary.reset();
    emitState(std::move(next));
    add(LoadWorkTimes{});
}

void WorkTimesBloc::add(const SaveWorkTime &event)
{
    run(onWrite(
            [repository = m_repository, event]() -> QCoro::Task<void> {
                if (event.existing) {
                    TrackedTime existing = *event.existing;
                    TrackedTime changed = event.trackedTime;
                    co_await repository->updateTrackedTime(existing, changed);
                } else {
                    TrackedTime created = event.trackedTime;
                    co_await repository->createTrackedTime(created);
                }
            },
            QStringLiteral("Fehler beim Speichern der Arbeitszeit "), event.reply, false),
        QStringLiteral("SaveWorkTime"));
}

void WorkTimesBloc::add(const DeleteWorkTime &event)
{
    const TrackedTime deleted = event.trackedTime;
    run(onWrite(
            [repository = m_repository, deleted]() -> QCoro::Task<void> {
                TrackedTime time = deleted;
                co_await repository->deleteTrackedTime(time);
            },
            QStringLiteral("Fehler beim Löschen der Arbeitszeit "), event.reply, true),
        QStringLiteral("DeleteWorkTime"));
}

QCoro::Task<void> WorkTimesBloc::onLoad()
{
    if (!state().worker)
        co_return;
    const QString email = state().worker->email;
    const QDateTime month = state().month;
    const QDateTime end(month.date().addMonths(1), QTime(0, 0));
    emitState(stateWithStatus(state().next(), WorkTimesStatus::loading));
    try {
        auto timesTask = m_repository->queryTrackedTimes(month, end, {}, email);
        const QDate firstDay = month.date();
        const QDate lastDay = end.date().addDays(-1);
        auto summaryTask = m_repository->getTrackedTimeSummary(firstDay, lastDay, email);
        auto [count, times] = co_await guard(std::move(timesTask));
        Q_UNUSED(count);
        const TrackedTimeSummary summary = co_await guard(std::move(summaryTask));
        if (!state().worker || state().worker->email != email || state().month != month)
            co_return;
        std::stable_sort(times.begin(), times.end(),
                         [](const TrackedTime &a, const TrackedTime &b) { return a.startTime > b.startTime; });
        // The lookups own what they fill: when the dialog goes while they run, they end without it.
        std::optional<std::map<int, QString>> names;
        if (*m_cachedBranchNames || (m_branchNamesLoader && stampedAtBranch(times))) {
            auto namesTask =
                branchNamesOnce(m_branchNamesLoader, m_cachedBranchNames,
                                QStringLiteral("Filialen für die Arbeitszeiten konnten nicht geladen werden "));
            names = co_await guard(std::move(namesTask));
        }
        auto deductTask = deductsLegalBreaksOnce(m_repository, m_cachedDeduct);
        const bool deduct = co_await guard(std::move(deductTask));
        WorkTimesState loaded = stateWithStatus(state().next(), WorkTimesStatus::loaded);
        loaded.trackedTimes = std::move(times);
        loaded.summary = summary;
        loaded.deductLegalBreaks = deduct;
        if (names)
            loaded.branchNames = *names;
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Laden der Arbeitszeiten "), error);
        emitState(stateWithStatus(state().next(), WorkTimesStatus::error, workTimesErrorMessage(error)));
    }
}

QCoro::Task<void> WorkTimesBloc::onWrite(std::function<QCoro::Task<void>()> write, QString failureSentence,
                                         WorkTimeReply reply, bool showUnanswered)
{
    const WriteFailureText describe = [this, failureSentence](const std::exception &error) {
        logError(failureSentence, error);
        return workTimesErrorMessage(error);
    };
    const std::optional<QString> failure = co_await awaitAnsweredWrite(guard(write()), reply, describe);
    if (failure) {
        if (!reply && showUnanswered) {
            WorkTimesState failed = state().next();
            failed.actionError = failure;
            emitState(std::move(failed));
        }
        co_return;
    }
    WorkTimesState changed = state().next();
    ++changed.changeCount;
    emitState(std::move(changed));
    if (reply)
        reply(std::nullopt);
    add(LoadWorkTimes{});
}

} // namespace scheduled_work
