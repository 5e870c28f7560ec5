#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include "components/record_list_screen.h"
#include "features/jobs/blocs/job_bloc.h"
#include "navigation/session_holders.h"

class ContainerIconButton;

namespace jobs {

// What the jobs page reads besides its own holder. The holders belong to the home screen.
struct JobsScreenContext {
    home::HomeBloc *home = nullptr;
    store::StoreBloc *store = nullptr;
    authentication::MyUserBloc *myUser = nullptr;
    std::shared_ptr<DialogService> dialogs{};
};

// The jobs page: the shop's repair jobs in the shared paged list, with search, filters, sort, the
// selection of jobs of one customer for one invoice, and the ways to the job editor, the order list
// and the price finder. It keeps nothing of its own: it draws `JobState` and turns input into events.
class JobsScreen : public RecordListScreen<JobBloc, LoadJob> {
    Q_OBJECT

public:
    JobsScreen(JobBloc &bloc, JobsScreenContext context, QWidget *parent = nullptr);
    ~JobsScreen() override;

    using RecordListScreen::bloc;
    const JobsScreenContext &context() const { return m_context; }

    QStringList dataColumns() const override;
    int columnWidth(int column) const override;
    int columnHidePriority(int column) const override;
    QList<TableCell> cells(int record) const override;
    std::optional<QColor> rowColor(int record) const override;
    bool isSelected(int record) const override;
    bool selectionActive() const override;
    void queryData(const QString &text, bool reset) override;
    bool hasSelect() const override { return true; }
    void selectElement(int record) override;

protected:
    void stateArrived() override;
    void stateShown() override;

private:
    enum class Column { branch, billing, worker, number, model, storage, customer, status, edit };
    // A column's heading, its fixed width (0: it shares the rest) and how early a narrow list hides it
    // (the highest first; 0: never). The table lists the columns in the order of the enum.
    struct ColumnLook {
        Column column;
        QString title;
        int width;
        int hidePriority;
    };
    static const ColumnLook &lookOf(Column column);
    const QList<Column> &columns() const;
    QList<Column> computeColumns() const;
    QWidget *cellWidget(Column column, int record, QWidget *parent);
    std::optional<Branch> branchOf(const Job &job) const;
    static QString badgeTipOf(const Job &job);
    void addFilters();
    void addExtraButtons();
    QCoro::Task<void> openQuickMode();
    void onHomeState();
    void updateFilterButtons();
    void openCustomer(const Customer &customer);
    void openCustomerOf(int record);
    void openInvoiceEditor();
    std::optional<int> userBranch() const;
    QString userEmail() const;

    JobsScreenContext m_context;
    ContainerIconButton *m_sortButton = nullptr;
    ContainerIconButton *m_archiveButton = nullptr;
    ContainerIconButton *m_branchesButton = nullptr;
    ContainerIconButton *m_myJobsButton = nullptr;
    ContainerIconButton *m_moreFiltersButton = nullptr;
    ContainerIconButton *m_invoiceFromJobsButton = nullptr;
    ContainerIconButton *m_invoiceFromKvasButton = nullptr;
    JobStatus m_shownStatus = JobStatus::loading;
    mutable QList<Column> m_columns;
    mutable int m_columnsKey = -1;
    // "Now" for the due colours, taken once per state rather than once per row and paint.
    QDateTime m_colourTime = QDateTime::currentDateTime();
};

// The jobs page of the home screen with a fresh holder on fresh repositories; the holder is the page's
// child and is closed with it.
QWidget *buildJobsPage(const home::HomeServices &services);

} // namespace jobs
