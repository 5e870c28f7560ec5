#pragma once

#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "components/record_list_screen.h"
#include "features/loaners/blocs/loaner_bloc.h"

namespace loaners {

// The loaner list: one page of 25 loaners with search, paging, live reload, the CSV export, the job a
// loaner is lent to and the editor for a new or a chosen loaner.
class LoanersScreen : public RecordListScreen<LoanerBloc, LoadLoaner, ExportCsvLoaner> {
    Q_OBJECT

public:
    // Opens the job with that number and completes when it was left.
    using OpenJob = std::function<QCoro::Task<void>(QWidget *from, QString jobNumber)>;

    LoanersScreen(LoanerBloc &bloc, OpenEditor openEditor, OpenJob openJob, bool showImeiLabel, bool admin, bool narrow,
                  QWidget *parent = nullptr);

    QStringList dataColumns() const override;
    int columnWidth(int column) const override;
    QList<TableCell> cells(int record) const override;

    // Opens the job of the loaner at `record` when it is lent; otherwise nothing.
    void openJobOf(int record);

private:
    OpenJob m_openJob;
    bool m_showImeiLabel = false;
};

} // namespace loaners
