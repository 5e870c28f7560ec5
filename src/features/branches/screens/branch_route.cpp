#include "features/branches/screens/branch_route.h"

#include "components/page_stack.h"
#include "features/branches/blocs/add_branch_bloc.h"
#include "features/branches/screens/add_branch_screen.h"

namespace branches {

QWidget *buildBranchEditor(std::optional<Branch> branch, std::shared_ptr<BranchRepository> repository,
                           std::shared_ptr<DialogService> dialogs)
{
    auto *bloc = new AddBranchBloc(std::move(branch), std::move(repository));
    auto *screen = new AddBranchScreen(*bloc, std::move(dialogs));
    bloc->setParent(screen);
    QObject::connect(screen, &AddBranchScreen::leaveRequested, screen, [screen] {
        if (auto *stack = PageStack::of(screen))
            stack->pop(screen);
    });
    bloc->add(LoadPdf{});
    return screen;
}

QCoro::Task<void> routeToBranch(QWidget *from, std::optional<Branch> branch,
                                std::shared_ptr<BranchRepository> repository, std::shared_ptr<DialogService> dialogs)
{
    PageStack *stack = PageStack::of(from);
    if (!stack)
        co_return;
    co_await stack->pushAndWait(buildBranchEditor(std::move(branch), std::move(repository), std::move(dialogs)));
}

} // namespace branches
