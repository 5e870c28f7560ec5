#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "branch_repository/models/branch.h"
#include "core/bloc/paged_list_bloc.h"
#include "user_repository/models/user.h"

class BranchRepository;
class UserRepository;

namespace workers {

enum class WorkerStatus { loading, loaded, error };

// One page of the shop's workers in the backend's order; the message is carried over.
struct WorkerState : SearchedListState<User, WorkerStatus> {
    std::optional<QList<Branch>> branches;

    bool operator==(const WorkerState &) const = default;
};

struct LoadBranchesWorker {};
struct LoadWorker {
    std::optional<int> offset; // none: the first page
};

// The shop's workers, one page of 25 at a time, with every branch for the branch column.
class WorkerBloc : public PagedListBloc<WorkerState> {
    Q_OBJECT

public:
    WorkerBloc(std::shared_ptr<BranchRepository> branches, std::shared_ptr<UserRepository> users,
               QObject *parent = nullptr);

    void add(const LoadBranchesWorker &event);
    void add(const LoadWorker &event);

    std::shared_ptr<BranchRepository> branchRepository() const { return m_branches; }
    std::shared_ptr<UserRepository> userRepository() const { return m_users; }

private:
    QCoro::Task<void> onLoadBranches();
    QCoro::Task<void> onLoadWorker(LoadWorker event);

    std::shared_ptr<BranchRepository> m_branches;
    std::shared_ptr<UserRepository> m_users;
};

} // namespace workers
