/*
 * Gathers the absence requests and tracked times that still await a decision, and applies each
 * decision to the shown lists before the server has answered. A load replaces both lists together.
 * A review takes its item out, emits, sends the decision and puts the item back with an error text
 * if that fails. Handlers interleave at their awaits, so each one builds its next state from the
 * current state after waiting and not from a copy taken before.
 */
#include "features/scheduled_work/blocs/approvals_bloc.h"

#include <algorithm>

#include "api_repository/api_error.h"
#include "branch_repository/branch_repository.h"
#include "core/bloc/state_with_status.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "features/scheduled_work/blocs/work_plan_error_text.h"
#include "features/scheduled_work/blocs/work_plan_lookups.h"
#include "scheduled_work_repository/scheduled_work_repository.h"

namespace scheduled_work {

namespace approvals_detail {

template <typename T> void sortByStart(QList<T> &items)
{
    // The sort is stable, so items with the same start keep the order they already had.
    std::stable_sort(items.begin(), items.end(), [](const T &a, const T &b) { return a.startTime < b.startTime; });
}

// A decided request leaves its list at once; when the decision fails it comes back in start order.
template <typename T, typename Id> QList<T> withoutDecided(QList<T> items, const T &decided, Id id)
{
    items.removeIf([&](const T &item) { return item.*id == decided.*id; });
    return items;
}
template <typename T> QList<T> withDecidedBack(QList<T> items, const T &decided)
{
    // The item goes to the end first and the sort moves it into place: a 09:00 item returning to
    // 08:00 and 10:00 lands between them. Among equal starts it comes last.
    items.append(decided);
    sortByStart(items);
    return items;
}

} // namespace approvals_detail

QString approvalsErrorMessage(const std::exception &error)
{
    return workPlanErrorText(error,
                             QStringLiteral("Der Antrag kann nicht bearbeitet werden, da er sich mit einem anderen "
                                            "Eintrag überschneidet oder bereits bearbeitet wurde."),
                             [](const ApiError &api) -> std::optional<QString> {
                                 // An empty error text counts as none, so the message falls back
                                 // to the other texts instead of being blank.
                                 if (api.errors().isEmpty())
                                     return std::nullopt;
                                 return api.errors();
                             });
}

ApprovalsBloc::ApprovalsBloc(std::shared_ptr<BranchRepository> branches,
                             std::shared_ptr<ScheduledWorkRepository> repository, QObject *parent)
    : Bloc<ApprovalsState>(QStringLiteral("ApprovalsBloc"), {}, parent)
    , m_branches(std::move(branches))
    , m_repository(std::move(repository))
{
}

void ApprovalsBloc::add(const LoadApprovals &)
{
    run(onLoad(), QStringLiteral("LoadApprovals"));
}

void ApprovalsBloc::add(const ReviewVacationRequest &event)
{
    run(onReviewVacation(event), QStringLiteral("ReviewVacationRequest"));
}

void ApprovalsBloc::add(const ReviewTrackedTimeEntry &event)
{
    run(onReviewTrackedTime(event), QStringLiteral("ReviewTrackedTimeEntry"));
}

QCoro::Task<void> ApprovalsBloc::onLoad()
{
    // Only the status changes here; the lists of the previous load stay in the state until new
    // ones arrive.
    emitState(stateWithStatus(state().next(), ApprovalsStatus::loading));
    try {
        const QList<VacationStatus> vacationStatuses{VacationStatus::requested};
        const QList<TrackedTimeStatus> timeStatuses{TrackedTimeStatus::pending};
        const std::optional<QDateTime> noBound;
        // Both queries are created before the first await, so the second does not wait for the
        // first one's answer. Neither has a time bound, so old open requests are found as well.
        auto vacationsTask = m_repository->queryVacations(noBound, noBound, vacationStatuses);
        auto timesTask = m_repository->queryTrackedTimes(noBound, noBound, timeStatuses);
        auto [vacationCount, vacations] = co_await guard(std::move(vacationsTask));
        auto [timeCount, times] = co_await guard(std::move(timesTask));
        Q_UNUSED(vacationCount);
        Q_UNUSED(timeCount);
        approvals_detail::sortByStart(vacations);
        approvals_detail::sortByStart(times);

        std::optional<std::map<int, QString>> names;
        // Branch names are asked for only when there is a branch repository and the times call for
        // them; otherwise the names already in the state stay.
        if (m_branches && stampedAtBranch(times)) {
            const std::function<QCoro::Task<std::map<int, QString>>()> load = [branches = m_branches] {
                return loadBranchNames(branches);
            };
            const QString failureSentence = QStringLiteral("Filialen für die Anträge konnten nicht geladen werden ");
            names = co_await guard(loggedBranchNames(load, failureSentence));
        }
        // Taken from the state as it is after the awaits, which keeps a review count raised while
        // the load was running.
        ApprovalsState loaded = stateWithStatus(state().next(), ApprovalsStatus::loaded);
        loaded.vacations = std::move(vacations);
        loaded.trackedTimes = std::move(times);
        if (names)
            loaded.branchNames = std::move(*names);
        emitState(std::move(loaded));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Laden der Anträge "), error);
        emitState(stateWithStatus(state().next(), ApprovalsStatus::error, approvalsErrorMessage(error)));
    }
}

// The event is taken by value because the coroutine runs on after add() has returned and its
// reference may be gone.
QCoro::Task<void> ApprovalsBloc::onReviewVacation(ReviewVacationRequest event)
{
    ApprovalsState pending = state().next();
    pending.vacations = approvals_detail::withoutDecided(pending.vacations, event.vacation, &Vacation::vacationId);
    emitState(std::move(pending));
    try {
        const Vacation vacation = event.vacation;
        const VacationStatus decision = event.approve ? VacationStatus::approved : VacationStatus::rejected;
        co_await guard(m_repository->reviewVacation(vacation, decision));
        // The item has already left the list, so the raised count is what tells listeners that the
        // decision succeeded.
        ApprovalsState reviewed = state().next();
        ++reviewed.vacationReviewCount;
        emitState(std::move(reviewed));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Bearbeiten des Urlaubsantrags "), error);
        // The item returns to the current list, which may have changed during the request. The
        // failure goes into actionError and the status stays, so the page does not count as failed
        // to load.
        ApprovalsState failed = state().next();
        failed.vacations = approvals_detail::withDecidedBack(failed.vacations, event.vacation);
        failed.actionError = approvalsErrorMessage(error);
        emitState(std::move(failed));
    }
}

// Works like onReviewVacation, except that success emits nothing more: the state without the item
// is already out and no count is kept.
QCoro::Task<void> ApprovalsBloc::onReviewTrackedTime(ReviewTrackedTimeEntry event)
{
    ApprovalsState pending = state().next();
    pending.trackedTimes =
        approvals_detail::withoutDecided(pending.trackedTimes, event.trackedTime, &TrackedTime::trackedTimeId);
    emitState(std::move(pending));
    try {
        const TrackedTime time = event.trackedTime;
        const TrackedTimeStatus decision = event.approve ? TrackedTimeStatus::verified : TrackedTimeStatus::rejected;
        co_await guard(m_repository->reviewTrackedTime(time, decision));
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Bearbeiten der Arbeitszeit "), error);
        ApprovalsState failed = state().next();
        failed.trackedTimes = approvals_detail::withDecidedBack(failed.trackedTimes, event.trackedTime);
        failed.actionError = approvalsErrorMessage(error);
        emitState(std::move(failed));
    }
}

} // namespace scheduled_work
