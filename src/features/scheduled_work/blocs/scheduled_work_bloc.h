#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "core/bloc/bloc_base.h"
#include "core/bloc/paged_list.h"
#include "features/scheduled_work/blocs/scheduled_work_events.h"
#include "features/scheduled_work/blocs/scheduled_work_state.h"
#include "features/scheduled_work/blocs/work_plan_lookups.h"

class ScheduledWorkRepository;
class UserRepository;
class BranchRepository;

namespace scheduled_work {

// The work plan: one week of shifts, absences and (for admins) tracked times with the hours overview,
// turned with the nationwide holidays into calendar entries; the toggles of the page; the one-shot
// requests for the shift and absence editors; saving and deleting with a reload of the week.
class ScheduledWorkBloc : public Bloc<ScheduledWorkState> {
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;
    using WorkersLoader = std::function<QCoro::Task<QList<User>>()>;
    using BranchNamesLoader = scheduled_work::BranchNamesLoader;

    ScheduledWorkBloc(std::shared_ptr<ScheduledWorkRepository> repository, WorkersLoader workers,
                      BranchNamesLoader branchNames, Clock clock = {}, QObject *parent = nullptr);
    // The production form: all users and all branches of the shop.
    ScheduledWorkBloc(std::shared_ptr<ScheduledWorkRepository> repository, std::shared_ptr<UserRepository> users,
                      std::shared_ptr<BranchRepository> branches, Clock clock = {}, QObject *parent = nullptr);

    std::shared_ptr<ScheduledWorkRepository> repository() const { return m_repository; }
    QDateTime now() const { return m_clock(); }
    const std::optional<User> &lastUser() const { return m_lastUser; }

    void add(const ScheduledWorkEvent::ConsumeUiEvent &event);
    void add(const ScheduledWorkEvent::LoadScheduledWorkWorkers &event);
    void add(const ScheduledWorkEvent::ToggleEditMode &event);
    void add(const ScheduledWorkEvent::ToggleDayView &event);
    void add(const ScheduledWorkEvent::ToggleScheduledWorkDisplay &event);
    void add(const ScheduledWorkEvent::SelectDay &event);
    void add(const ScheduledWorkEvent::ReloadScheduledWork &event);
    void add(const ScheduledWorkEvent::LoadScheduledWork &event);
    void add(const ScheduledWorkEvent::EditScheduledWork &event);
    void add(const ScheduledWorkEvent::SaveScheduledWork &event);
    void add(const ScheduledWorkEvent::DeleteScheduledWork &event);
    void add(const ScheduledWorkEvent::EditVacation &event);
    void add(const ScheduledWorkEvent::SaveVacation &event);
    void add(const ScheduledWorkEvent::DeleteVacation &event);

protected:
    void onClose() override;

private:
    QCoro::Task<void> onLoadWorkers();
    QCoro::Task<void> onLoad(ScheduledWorkEvent::LoadScheduledWork event);
    QCoro::Task<void> onWrite(std::function<QCoro::Task<void>()> write, User user, QString failureSentence,
                              ScheduledWorkEvent::WriteReply reply);
    void showEvents();

    std::shared_ptr<ScheduledWorkRepository> m_repository;
    WorkersLoader m_workersLoader;
    BranchNamesLoader m_branchNamesLoader;
    Clock m_clock;
    std::optional<User> m_lastUser;
    KeptAnswer<std::map<int, QString>> m_cachedBranchNames = noAnswerKept<std::map<int, QString>>();
    KeptAnswer<bool> m_cachedDeductLegalBreaks = noAnswerKept<bool>();
    LatestRequest m_latestLoad;
};

} // namespace scheduled_work
