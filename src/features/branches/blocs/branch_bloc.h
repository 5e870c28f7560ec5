#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include "branch_repository/models/branch.h"
#include "core/bloc/paged_list_bloc.h"

class BranchRepository;

namespace branches {

enum class BranchStatus { loading, loaded, error };

using BranchState = SearchedListState<Branch, BranchStatus>;

struct BranchSubscribe {};
struct LoadBranch {
    std::optional<int> offset;
    std::optional<QString> query;
};

// The branch list's holder: one page of 25 branches with search, paging and live reload.
class BranchBloc : public PagedListBloc<BranchState> {
    Q_OBJECT

public:
    explicit BranchBloc(std::shared_ptr<BranchRepository> repository, QObject *parent = nullptr);

    void add(const BranchSubscribe &event);
    void add(const LoadBranch &event);

private:
    QCoro::Task<void> onLoad(LoadBranch event);
    void onClose() override;

    std::shared_ptr<BranchRepository> m_repository;
};

} // namespace branches
