#pragma once

#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

#include "branch_repository/models/branch.h"

class BranchRepository;
class DialogService;
class QWidget;

namespace branches {

// The branch editor page for `branch` (none: a new one) over the list's repository, with the
// letterhead load sent; it pops itself after the back action or a confirmed deletion.
QWidget *buildBranchEditor(std::optional<Branch> branch, std::shared_ptr<BranchRepository> repository,
                           std::shared_ptr<DialogService> dialogs);

// Pushes the editor above `from`'s pages and completes when it was left.
QCoro::Task<void> routeToBranch(QWidget *from, std::optional<Branch> branch,
                                std::shared_ptr<BranchRepository> repository, std::shared_ptr<DialogService> dialogs);

} // namespace branches
