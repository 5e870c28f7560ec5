#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "branch_repository/models/branch.h"
#include "core/bloc/bloc_base.h"
#include "scheduled_work_repository/models/terminal_records.h"

class ApiTimeTerminalRepository;
class BranchRepository;

namespace time_terminal {

enum class TimeTerminalStatus { initial, loading, selectBranch, loaded, error };

struct TimeTerminalState {
    TimeTerminalStatus status = TimeTerminalStatus::initial;
    QList<Branch> branches;            // ascending by number
    std::optional<Branch> branch;      // none: all branches
    QList<TerminalEmployee> employees; // the backend's order
    bool pausesEnabled = false;
    bool hasExitPin = true;
    std::optional<QDateTime> lastUpdate; // the workstation's clock at the last successful status load
    bool refreshFailed = false;
    std::optional<QString> message; // never carried over

    bool operator==(const TimeTerminalState &) const = default;

    // A copy to change and emit: the message belongs to the one step that sets it.
    TimeTerminalState next() const
    {
        TimeTerminalState copy = *this;
        copy.message.reset();
        return copy;
    }

    // The branch filter of status requests: only with two or more branches and one chosen.
    std::optional<int> filterBranchNumber() const;
    int presentCount() const;
};

struct LoadTimeTerminal {};
struct SelectTimeTerminalBranch {
    std::optional<Branch> branch; // none: all branches
};
struct ChangeTimeTerminalBranch {};
struct RefreshTimeTerminalStatus {};
struct TimeTerminalEmployeeStamped {
    TerminalEmployee employee;
};
struct TimeTerminalExitPinSet {};

// The workstation preference of the terminal's branch: a branch number, or -1 for all branches.
inline const QString terminalBranchPreferenceKey = QStringLiteral("morvantisTerminalBranch");

// The stamping terminal: which branch it serves, the employees with their presence and whether the
// backend answered the last refresh. The branch choice lives only in the preference store and is read
// from there whenever it is needed.
class TimeTerminalBloc : public Bloc<TimeTerminalState> {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    TimeTerminalBloc(std::shared_ptr<BranchRepository> branches, std::shared_ptr<ApiTimeTerminalRepository> terminal,
                     Clock clock = {}, QObject *parent = nullptr);

    void add(const LoadTimeTerminal &event);
    void add(const SelectTimeTerminalBranch &event);
    void add(const ChangeTimeTerminalBranch &event);
    void add(const RefreshTimeTerminalStatus &event);
    void add(const TimeTerminalEmployeeStamped &event);
    void add(const TimeTerminalExitPinSet &event);

    // The stamp dialog stamps with it; the screen unlocks and sets the exit PIN with it.
    std::shared_ptr<ApiTimeTerminalRepository> terminalRepository() const { return m_terminal; }

private:
    QCoro::Task<void> onLoad();
    QCoro::Task<void> onSelect(SelectTimeTerminalBranch event);
    QCoro::Task<void> onRefresh();
    QCoro::Task<void> loadStatus();
    // Logs a failed load and shows the terminal's error page.
    void showLoadFailure(const std::exception &error);
    // The shop's branches with the one whose employees the terminal shows (none: all).
    void showBranches(QList<Branch> branches, std::optional<Branch> branch);
    QDateTime now() const;

    std::shared_ptr<BranchRepository> m_branches;
    std::shared_ptr<ApiTimeTerminalRepository> m_terminal;
    Clock m_clock;
};

} // namespace time_terminal
