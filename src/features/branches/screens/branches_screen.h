#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "branch_repository/models/branch.h"
#include "components/list_page.h"

class CustomDataTable;

namespace branches {

class BranchBloc;

// The branch list: one page of 25 branches with their position, the signed-in worker's branch
// standing out, and the editor for a new or a chosen branch.
class BranchesScreen : public QWidget, public ListPage {
    Q_OBJECT

public:
    using OpenEditor = std::function<QCoro::Task<void>(QWidget *from, std::optional<Branch>)>;

    BranchesScreen(BranchBloc &bloc, OpenEditor openEditor, std::optional<int> ownBranch, bool narrow,
                  QWidget *parent = nullptr);

    CustomDataTable *table() const { return m_table; }

    ListPageState listState() const override;
    int recordCount() const override;
    QStringList dataColumns() const override;
    QList<TableCell> cells(int record) const override;
    bool canAdd() const override;
    void changePage(int offset, const QString &query) override;
    void addElement(std::optional<int> record) override;
    bool hasQuery() const override { return true; }
    void queryData(const QString &text, bool reset) override;

    // "48; 9,5", or none without both coordinates.
    static std::optional<QString> positionText(const Branch &branch);

Q_SIGNALS:
    void settingsRequested();

private:
    QCoro::Task<void> openEditor(std::optional<Branch> branch);
    void onState();

    BranchBloc &m_bloc;
    OpenEditor m_openEditor;
    std::optional<int> m_ownBranch;
    CustomDataTable *m_table = nullptr;
};

} // namespace branches
