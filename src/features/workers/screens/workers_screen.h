#pragma once

#include <QCoro/QCoroTask>

#include "branch_repository/models/branch.h"
#include "components/record_list_screen.h"
#include "features/workers/screens/workers_services.h"

namespace workers {

class WorkerBloc;

// "Mitarbeiter": the shop's users with branch, picture, names, e-mail and administrator flag; the
// entry to the worker editor. The list reloads whenever the editor closes.
class WorkersScreen : public RecordListFrame {
    Q_OBJECT

public:
    using OpenEditor = std::function<QCoro::Task<void>(QWidget *from, std::optional<Branch>, std::optional<User>)>;

    WorkersScreen(WorkerBloc &bloc, WorkersServices services, OpenEditor openEditor, QWidget *parent = nullptr);

    ListPageState listState() const override;
    int recordCount() const override;
    QStringList dataColumns() const override;
    int columnWidth(int column) const override;
    QList<TableCell> cells(int record) const override;
    bool canAdd() const override;
    void changePage(int offset, const QString &query) override;
    void addElement(std::optional<int> record) override;

protected:
    Outcome outcome() const override;
    std::optional<QString> failureMessage() const override;

private:
    QCoro::Task<void> openEditor(std::optional<User> worker);
    std::optional<Branch> branchOf(const User &worker) const;

    WorkerBloc &m_bloc;
    WorkersServices m_services;
    OpenEditor m_openEditor;
};

// The home screen's workers page on a new holder, loaded at once.
QWidget *buildWorkersPage(WorkersServices services);

} // namespace workers
