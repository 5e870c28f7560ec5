#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>
#include <QWidget>

#include "components/list_page.h"
#include "loaner_repository/models/loaner.h"

class CustomDataTable;

namespace loaners {

class LoanerBloc;

// The loaner list: one page of 25 loaners with search, paging, live reload, the CSV export, the job a
// loaner is lent to and the editor for a new or a chosen loaner.
class LoanersScreen : public QWidget, public ListPage {
    Q_OBJECT

public:
    // Opens the editor (none: a new loaner) and completes when it was left.
    using OpenEditor = std::function<QCoro::Task<void>(QWidget *from, std::optional<Loaner>)>;
    // Opens the job with that number and completes when it was left.
    using OpenJob = std::function<QCoro::Task<void>(QWidget *from, QString jobNumber)>;

    LoanersScreen(LoanerBloc &bloc, OpenEditor openEditor, OpenJob openJob, bool showImeiLabel, bool admin, bool narrow,
                  QWidget *parent = nullptr);

    CustomDataTable *table() const { return m_table; }

    ListPageState listState() const override;
    int recordCount() const override;
    QStringList dataColumns() const override;
    int columnWidth(int column) const override;
    QList<TableCell> cells(int record) const override;
    void changePage(int offset, const QString &query) override;
    void addElement(std::optional<int> record) override;
    bool hasQuery() const override { return true; }
    void queryData(const QString &text, bool reset) override;
    bool hasCsvExport() const override { return true; }
    void csvExport() override;

    // Opens the job of the loaner at `record` when it is lent; otherwise nothing.
    void openJobOf(int record);

Q_SIGNALS:
    void settingsRequested();

private:
    QCoro::Task<void> openEditor(std::optional<Loaner> loaner);
    void onState();

    LoanerBloc &m_bloc;
    OpenEditor m_openEditor;
    OpenJob m_openJob;
    bool m_showImeiLabel = false;
    CustomDataTable *m_table = nullptr;
};

} // namespace loaners
