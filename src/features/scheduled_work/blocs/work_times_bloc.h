#pragma once

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include "core/bloc/bloc_base.h"
#include "features/scheduled_work/blocs/work_plan_lookups.h"
#include "scheduled_work_repository/models/time_tracking_records.h"
#include "scheduled_work_repository/models/tracked_time_summary.h"
#include "user_repository/models/user.h"

class ScheduledWorkRepository;

namespace scheduled_work {

enum class WorkTimesStatus { initial, loading, loaded, error };

struct WorkTimesState {
    WorkTimesStatus status = WorkTimesStatus::initial;
    QList<User> workers;
    std::optional<User> worker;
    QDateTime month;                 // the first day of a month at 00:00 local
    QList<TrackedTime> trackedTimes; // latest start first
    std::optional<TrackedTimeSummary> summary;
    std::map<int, QString> branchNames;
    bool deductLegalBreaks = false;
    int changeCount = 0; // successful saves and deletions since creation
    std::optional<QString> message;
    std::optional<QString> actionError; // replaced by every copy

    bool operator==(const WorkTimesState &) const = default;

    // A copy to change and emit: the action error is reported once, so a copy forgets it.
    WorkTimesState next() const
    {
        WorkTimesState copy = *this;
        copy.actionError.reset();
        return copy;
    }

    static QDateTime firstOfMonth(const QDateTime &date);
};

// Completed exactly once: none on success, the German text to show on failure.
using WorkTimeReply = std::function<void(std::optional<QString>)>;

struct LoadWorkTimes {};
struct WorkTimesWorkersChanged {
    QList<User> workers;
};
struct SelectWorkTimesWorker {
    User worker;
};
struct ChangeWorkTimesMonth {
    int delta = 0;
};
struct SaveWorkTime {
    TrackedTime trackedTime;
    std::optional<TrackedTime> existing;
    WorkTimeReply reply;
};
struct DeleteWorkTime {
    TrackedTime trackedTime;
    WorkTimeReply reply; // may be empty: a failure then travels in actionError
};

// The German text of a failure of the tracked-time endpoints.
QString workTimesErrorMessage(const std::exception &error);

// One worker's tracked times of one month with the month's summary; also the save and delete path of
// the tracked-time editor.
class WorkTimesBloc : public Bloc<WorkTimesState> {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    using BranchNamesLoader = scheduled_work::BranchNamesLoader;

    WorkTimesBloc(std::shared_ptr<ScheduledWorkRepository> repository, bool deductLegalBreaks = false,
                  BranchNamesLoader branchNames = {}, QList<User> workers = {}, Clock clock = {},
                  QObject *parent = nullptr);

    void add(const LoadWorkTimes &event);
    void add(const WorkTimesWorkersChanged &event);
    void add(const SelectWorkTimesWorker &event);
    void add(const ChangeWorkTimesMonth &event);
    void add(const SaveWorkTime &event);
    void add(const DeleteWorkTime &event);

private:
    QCoro::Task<void> onLoad();
    // Shows `worker`'s `month` empty until its load arrives.
    void openMonth(std::optional<User> worker, QDateTime month);
    // A save or delete. `reply` hears "Abgebrochen" when the holder closes, the failure, or none after a
    // success, which counts as a change and reloads; a failure nobody is replied to goes to actionError
    // when `showUnanswered`.
    QCoro::Task<void> onWrite(std::function<QCoro::Task<void>()> write, QString failureSentence, WorkTimeReply reply,
                              bool showUnanswered);

    std::shared_ptr<ScheduledWorkRepository> m_repository;
    BranchNamesLoader m_branchNamesLoader;
    KeptAnswer<std::map<int, QString>> m_cachedBranchNames = noAnswerKept<std::map<int, QString>>();
    KeptAnswer<bool> m_cachedDeduct = noAnswerKept<bool>();
};

} // namespace scheduled_work
