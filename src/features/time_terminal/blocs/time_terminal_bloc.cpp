#include "features/time_terminal/blocs/time_terminal_bloc.h"

#include <algorithm>

#include "branch_repository/all_branches.h"
#include "branch_repository/branch_repository.h"
#include "core/bloc/state_with_status.h"
#include "core/json/wire.h"
#include "core/local_cache.h"
#include "core/logging/logger.h"
#include "scheduled_work_repository/api_time_terminal_repository.h"

namespace time_terminal {

namespace {

const QString terminalLoadFailedText = QStringLiteral("Das Stempel-Terminal konnte nicht geladen werden.");

std::optional<int> readTerminalBranch()
{
    try {
        return readStoredInteger(terminalBranchPreferenceKey);
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Filiale des Stempel-Terminals konnte nicht gelesen werden ") +
                         wire::what(error));
        return std::nullopt;
    }
}

void writeTerminalBranch(int number)
{
    try {
        writeStoredInteger(terminalBranchPreferenceKey, number);
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Filiale des Stempel-Terminals konnte nicht gespeichert werden ") +
                         wire::what(error));
    }
}

} // namespace

std::optional<int> TimeTerminalState::filterBranchNumber() const
{
    if (branches.size() >= 2 && branch)
        return branch->branchNumber;
    return std::nullopt;
}

int TimeTerminalState::presentCount() const
{
    return int(std::count_if(employees.begin(), employees.end(), [](const TerminalEmployee &employee) {
        return employee.state == TerminalEmployeeState::working || employee.state == TerminalEmployeeState::paused;
    }));
}

TimeTerminalBloc::TimeTerminalBloc(std::shared_ptr<BranchRepository> branches,
                                   std::shared_ptr<ApiTimeTerminalRepository> terminal, Clock clock, QObject *parent)
    : Bloc<TimeTerminalState>(QStringLiteral("TimeTerminalBloc"), {}, parent)
    , m_branches(std::move(branches))
    , m_terminal(std::move(terminal))
    , m_clock(std::move(clock))
{
}

QDateTime TimeTerminalBloc::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

void TimeTerminalBloc::add(const LoadTimeTerminal &)
{
    run(onLoad(), QStringLiteral("LoadTimeTerminal"));
}

void TimeTerminalBloc::add(const SelectTimeTerminalBranch &event)
{
    run(onSelect(event), QStringLiteral("SelectTimeTerminalBranch"));
}

void TimeTerminalBloc::add(const ChangeTimeTerminalBranch &)
{
    if (state().branches.size() >= 2)
        emitState(stateWithStatus(state().next(), TimeTerminalStatus::selectBranch));
}

void TimeTerminalBloc::add(const RefreshTimeTerminalStatus &)
{
    run(onRefresh(), QStringLiteral("RefreshTimeTerminalStatus"));
}

void TimeTerminalBloc::add(const TimeTerminalEmployeeStamped &event)
{
    QList<TerminalEmployee> employees = state().employees;
    for (TerminalEmployee &employee : employees) {
        if (employee.email == event.employee.email)
            employee = event.employee;
    }
    TimeTerminalState next = state().next();
    next.employees = std::move(employees);
    emitState(std::move(next));
    add(RefreshTimeTerminalStatus{});
}

void TimeTerminalBloc::add(const TimeTerminalExitPinSet &)
{
    TimeTerminalState next = state().next();
    next.hasExitPin = true;
    emitState(std::move(next));
}

QCoro::Task<void> TimeTerminalBloc::loadStatus()
{
    const std::optional<int> filter = state().filterBranchNumber();
    const TerminalStatus status = co_await guard(m_terminal->getStatus(filter));
    TimeTerminalState loaded = stateWithStatus(state().next(), TimeTerminalStatus::loaded);
    loaded.employees = status.employees;
    loaded.pausesEnabled = status.pausesEnabled;
    loaded.hasExitPin = status.hasExitPin;
    loaded.lastUpdate = now();
    loaded.refreshFailed = false;
    emitState(std::move(loaded));
}

QCoro::Task<void> TimeTerminalBloc::onLoad()
{
    emitState(stateWithStatus(state().next(), TimeTerminalStatus::loading));
    try {
        QList<Branch> branches = co_await guard(allBranches(*m_branches));
        std::stable_sort(branches.begin(), branches.end(),
                         [](const Branch &a, const Branch &b) { return a.branchNumber < b.branchNumber; });
        if (branches.size() < 2) {
            const std::optional<Branch> only =
                branches.isEmpty() ? std::nullopt : std::optional<Branch>(branches.first());
            showBranches(std::move(branches), only);
            co_await loadStatus();
            co_return;
        }
        const std::optional<int> stored = readTerminalBranch();
        std::optional<Branch> found;
        if (stored) {
            for (const Branch &branch : branches) {
                if (branch.branchNumber == *stored)
                    found = branch;
            }
        }
        if (!stored || (*stored != -1 && !found)) {
            TimeTerminalState choosing = stateWithStatus(state().next(), TimeTerminalStatus::selectBranch);
            choosing.branches = std::move(branches);
            emitState(std::move(choosing));
            co_return;
        }
        showBranches(std::move(branches), std::move(found));
        co_await loadStatus();
    } catch (const std::exception &error) {
        showLoadFailure(error);
    }
}

QCoro::Task<void> TimeTerminalBloc::onSelect(SelectTimeTerminalBranch event)
{
    writeTerminalBranch(event.branch ? event.branch->branchNumber : -1);
    TimeTerminalState selected = stateWithStatus(state().next(), TimeTerminalStatus::loading);
    selected.employees.clear();
    selected.branch = event.branch;
    emitState(std::move(selected));
    try {
        co_await loadStatus();
    } catch (const std::exception &error) {
        showLoadFailure(error);
    }
}

void TimeTerminalBloc::showLoadFailure(const std::exception &error)
{
    logError(QStringLiteral("Fehler beim Laden des Stempel-Terminals "), error);
    emitState(stateWithStatus(state().next(), TimeTerminalStatus::error, terminalLoadFailedText));
}

void TimeTerminalBloc::showBranches(QList<Branch> branches, std::optional<Branch> branch)
{
    TimeTerminalState next = state().next();
    next.branches = std::move(branches);
    next.branch = std::move(branch);
    emitState(std::move(next));
}

QCoro::Task<void> TimeTerminalBloc::onRefresh()
{
    const TimeTerminalStatus status = state().status;
    if (status == TimeTerminalStatus::selectBranch || status == TimeTerminalStatus::loading)
        co_return;
    try {
        co_await loadStatus();
    } catch (const std::exception &error) {
        logger().warning(QStringLiteral("Status des Stempel-Terminals konnte nicht aktualisiert werden ") +
                             wire::what(error),
                         wire::what(error), currentStackTrace());
        if (state().status == TimeTerminalStatus::loaded) {
            TimeTerminalState next = state().next();
            next.refreshFailed = true;
            emitState(std::move(next));
        } else {
            emitState(stateWithStatus(state().next(), TimeTerminalStatus::error, terminalLoadFailedText));
        }
    }
}

} // namespace time_terminal
