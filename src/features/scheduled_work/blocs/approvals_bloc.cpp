#include "features/scheduled_work/blocs/approvals_bloc.h"

#include <algorithm>

#include "api_repository/api_error.h"
#include "branch_repository/branch_repository.h"
#include "core/bloc/replace_if_given.h"
#include "core/json/wire.h"
#include "core/logging/logger.h"
#include "features/scheduled_work/blocs/work_plan_error_text.h"
#include "features/scheduled_work/blocs/work_plan_lookups.h"
#include "scheduled_work_repository/scheduled_work_repository.h"

namespace scheduled_work {

namespace approvals_detail {

template <typename T> void sortByStart(QList<T> &items)
{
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
    items.append(decided);
    sortByStart(items);
    return items;
}

} // namespace approvals_detail

ApprovalsState ApprovalsState::copyWith(Changes changes) const
{
    ApprovalsState next = *this;
    replaceIfGiven(next.status, std::move(changes.status));
    replaceIfGiven(next.vacations, std::move(changes.vacations));
    replaceIfGiven(next.trackedTimes, std::move(changes.trackedTimes));
    replaceIfGiven(next.branchNames, std::move(changes.branchNames));
    replaceIfGiven(next.vacationReviewCount, std::move(changes.vacationReviewCount));
    replaceIfGiven(next.message, std::move(changes.message));
    next.actionError = std::move(changes.actionError);
    return next;
}

QString approvalsErrorMessage(const std::exception &error)
{
    return workPlanErrorText(error,
                             QStringLiteral("Der Antrag kann nicht bearbeitet werden, da er sich mit einem anderen "
                                            "Eintrag überschneidet oder bereits bearbeitet wurde."),
                             [](const ApiError &api) -> std::optional<QString> {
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
    emitState(state().copyWith({.status = ApprovalsStatus::loading}));
    try {
        const QList<VacationStatus> vacationStatuses{VacationStatus::requested};
        const QList<TrackedTimeStatus> timeStatuses{TrackedTimeStatus::pending};
        const std::optional<QDateTime> noBound;
        auto vacationsTask = m_repository->queryVacations(noBound, noBound, vacationStatuses);
        auto timesTask = m_repository->queryTrackedTimes(noBound, noBound, timeStatuses);
        auto [vacationCount, vacations] = co_await guard(std::move(vacationsTask));
        auto [timeCount, times] = co_await guard(std::move(timesTask));
        Q_UNUSED(vacationCount);
        Q_UNUSED(timeCount);
        approvals_detail::sortByStart(vacations);
        approvals_detail::sortByStart(times);

        std::optional<std::map<int, QString>> names;
        if (m_branches && stampedAtBranch(times)) {
            const std::function<QCoro::Task<std::map<int, QString>>()> load = [branches = m_branches] {
                return loadBranchNames(branches);
            };
            const QString failureSentence = QStringLiteral("Filialen für die Anträge konnten nicht geladen werden ");
            names = co_await guard(loggedBranchNames(load, failureSentence));
        }
        ApprovalsState::Changes changes{
            .status = ApprovalsStatus::loaded, .vacations = vacations, .trackedTimes = times};
        changes.branchNames = std::move(names);
        emitState(state().copyWith(std::move(changes)));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Laden der Anträge "), error);
        emitState(state().copyWith({.status = ApprovalsStatus::error, .message = approvalsErrorMessage(error)}));
    }
}

QCoro::Task<void> ApprovalsBloc::onReviewVacation(ReviewVacationRequest event)
{
    emitState(state().copyWith(
        {.vacations = approvals_detail::withoutDecided(state().vacations, event.vacation, &Vacation::vacationId)}));
    try {
        const Vacation vacation = event.vacation;
        const VacationStatus decision = event.approve ? VacationStatus::approved : VacationStatus::rejected;
        co_await guard(m_repository->reviewVacation(vacation, decision));
        emitState(state().copyWith({.vacationReviewCount = state().vacationReviewCount + 1}));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Bearbeiten des Urlaubsantrags "), error);
        emitState(state().copyWith({.vacations = approvals_detail::withDecidedBack(state().vacations, event.vacation),
                                    .actionError = approvalsErrorMessage(error)}));
    }
}

QCoro::Task<void> ApprovalsBloc::onReviewTrackedTime(ReviewTrackedTimeEntry event)
{
    emitState(state().copyWith({.trackedTimes = approvals_detail::withoutDecided(
                                    state().trackedTimes, event.trackedTime, &TrackedTime::trackedTimeId)}));
    try {
        const TrackedTime time = event.trackedTime;
        const TrackedTimeStatus decision = event.approve ? TrackedTimeStatus::verified : TrackedTimeStatus::rejected;
        co_await guard(m_repository->reviewTrackedTime(time, decision));
    } catch (const BlocClosed &) {
        throw;
    } catch (const std::exception &error) {
        logError(QStringLiteral("Fehler beim Bearbeiten der Arbeitszeit "), error);
        emitState(state().copyWith(
            {.trackedTimes = approvals_detail::withDecidedBack(state().trackedTimes, event.trackedTime),
             .actionError = approvalsErrorMessage(error)}));
    }
}

} // namespace scheduled_work
