#pragma once

#include <functional>
#include <optional>

#include "components/record_list_screen.h"
#include "features/branches/blocs/branch_bloc.h"

namespace branches {

// The branch list: one page of 25 branches with their position, the signed-in worker's branch
// standing out, and the editor for a new or a chosen branch.
class BranchesScreen : public RecordListScreen<BranchBloc, LoadBranch> {
    Q_OBJECT

public:
    BranchesScreen(BranchBloc &bloc, OpenEditor openEditor, std::optional<int> ownBranch, bool narrow,
                   QWidget *parent = nullptr);

    QStringList dataColumns() const override;
    QList<TableCell> cells(int record) const override;
    bool canAdd() const override;

    // "48; 9,5", or none without both coordinates.
    static std::optional<QString> positionText(const Branch &branch);

private:
    std::optional<int> m_ownBranch;
};

} // namespace branches
