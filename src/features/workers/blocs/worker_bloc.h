#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "branch_repository/models/branch.h"
#include "core/bloc/bloc_base.h"
#include "core/bloc/paged_list.h"
#include "user_repository/models/user.h"

class BranchRepository;
class UserRepository;

namespace workers {

enum class WorkerStatus { loading, loaded, error };

struct WorkerState {
    WorkerStatus status = WorkerStatus::loading;
    std::optional<QList<User>> data; // the shown page, in the backend's order
    qint64 totalDocumentCount = 0;
    int offset = 0;
    QString query; // read by the list view; never set here
    std::optional<QList<Branch>> branches;
    std::optional<QString> message; // carried over

    bool operator==(const WorkerState &) const = default;

    struct Changes {
        std::optional<WorkerStatus> status{};
        std::optional<QList<User>> data{};
        std::optional<qint64> totalDocumentCount{};
        std::optional<int> offset{};
        std::optional<QList<Branch>> branches{};
        std::optional<QString> message{};
    };
    WorkerState copyWith(Changes changes) const;
};

struct LoadBranchesWorker {};
struct LoadWorker {
    std::optional<int> offset; // none: the first page
};

// The shop's workers, one page of 25 at a time, with every branch for the branch column.
class WorkerBloc : public Bloc<WorkerState> {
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
    LatestRequest m_latest;
};

} // namespace workers
